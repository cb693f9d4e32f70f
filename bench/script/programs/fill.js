// A million index stores into an array, then reads of every element.
var a = [];
for (var i = 0; i < 1000000; i++)
  a[i] = i;
var t = 0;
for (var j = 0; j < a.length; j++)
  t += a[j];
var b = a.slice(0, 100000);
b.reverse();
t + b[0];
