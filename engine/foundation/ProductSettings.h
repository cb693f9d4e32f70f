#pragma once

// Settings of this build of the product: the service addresses and the source
// revision.  Each may be set from the build's command line instead.

#ifndef MORVALEN_COMPANY_WEB_ADDRESS
#define MORVALEN_COMPANY_WEB_ADDRESS "https://www.tarvik.example.com/"
#endif

// The redirect service: topics are appended after "redirect.php?".
#ifndef MORVALEN_REDIRECT_ADDRESS
#define MORVALEN_REDIRECT_ADDRESS "https://www.tarvik.example.com/"
#endif

#ifndef MORVALEN_QUESTIONNAIRE_ADDRESS
#define MORVALEN_QUESTIONNAIRE_ADDRESS "https://www.tarvik.example.com/questionnaire/"
#endif

// The two download servers: the maker's own and the content-delivery network.
#ifndef MORVALEN_DOWNLOAD_ADDRESS
#define MORVALEN_DOWNLOAD_ADDRESS "https://downloads.tarvik.example.com/"
#endif

#ifndef MORVALEN_CDN_DOWNLOAD_ADDRESS
#define MORVALEN_CDN_DOWNLOAD_ADDRESS "https://cdn.tarvik.example.net/"
#endif

#ifndef MORVALEN_SOURCE_REVISION
#define MORVALEN_SOURCE_REVISION 1
#endif

#ifndef MORVALEN_SOURCE_TREE_NAME
#define MORVALEN_SOURCE_TREE_NAME "morvalen-arm"
#endif
