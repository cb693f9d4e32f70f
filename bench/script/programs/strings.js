// String building and string methods.
var text = '';
for (var i = 0; i < 3000; i++)
  text += String.fromCharCode(97 + i % 26);
var count = 0;
for (var round = 0; round < 30; round++) {
  var parts = text.substring(round, round + 600).split('a');
  count += parts.length;
  for (var k = 0; k < 200; k++)
    count += text.charCodeAt(k * 7 + round) % 3;
}
var words = [];
for (var w = 0; w < 2000; w++)
  words[w] = 'w' + w;
count + words.join(',').length;
