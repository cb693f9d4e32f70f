// String splitting: a two-million-character text into characters, counted,
// then split at separators and joined again.
var piece = 'abcdefghij0123456789,;';
var text = piece;
while (text.length < 2000000)
  text = text + text;
text = text.substring(0, 2000000);
var chars = text.split('');
var digits = 0;
for (var i = 0; i < chars.length; i++)
  if (chars[i] >= '0' && chars[i] <= '9')
    digits++;
var fields = text.split(',');
var words = text.substring(0, 200000).split(';');
digits + ':' + chars.length + ':' + fields.length + ':' + words.join('+').length;
