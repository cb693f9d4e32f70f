// Property reads and writes in loops.
function Point(x, y) {
  this.x = x;
  this.y = y;
}
var points = [];
for (var i = 0; i < 200; i++)
  points[i] = new Point(i, i * 2);
var sum = 0;
for (var round = 0; round < 300; round++) {
  for (var j = 0; j < 200; j++) {
    var p = points[j];
    p.x = p.x + 1;
    sum += p.x + p.y;
  }
}
sum;
