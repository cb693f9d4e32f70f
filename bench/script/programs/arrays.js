// Array work: filling, sorting, reversing, slicing.
var data = [];
var seed = 12345;
for (var i = 0; i < 3000; i++) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  data.push(seed % 10000);
}
var sorted = data.slice(0).sort(function(a, b) { return a - b; });
var total = 0;
for (var round = 0; round < 20; round++) {
  var part = sorted.slice(round * 10, round * 10 + 500);
  part.reverse();
  for (var k = 0; k < part.length; k++)
    total += part[k] % 7;
}
total + sorted[0] + sorted[sorted.length - 1];
