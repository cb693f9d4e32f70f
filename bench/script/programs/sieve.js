// Array-heavy work: a sieve of 200,000, index loops, push and pop, join.
var n = 200000;
var composite = [];
for (var i = 0; i <= n; i++)
  composite[i] = false;
for (var p = 2; p * p <= n; p++)
  if (!composite[p])
    for (var m = p * p; m <= n; m += p)
      composite[m] = true;
var primes = [];
for (var k = 2; k <= n; k++)
  if (!composite[k])
    primes.push(k);
var stack = [];
var sum = 0;
for (var round = 0; round < 5; round++) {
  for (var j = 0; j < primes.length; j++)
    stack.push(primes[j] % 1000);
  while (stack.length > 0)
    sum += stack.pop();
}
var squares = [];
for (var s = 0; s < 100000; s++)
  squares[s] = s * s % 97;
var text = squares.join(',');
primes.length + ':' + sum + ':' + text.length;
