#include "Downloader.h"
