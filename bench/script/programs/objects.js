// Many small objects: creation, then property reads over an array of them.
var list = [];
for (var i = 0; i < 100000; i++)
  list.push({v: i, name: 'n' + (i % 100)});
var t = 0;
for (var round = 0; round < 3; round++)
  for (var j = 0; j < list.length; j++)
    t += list[j].v + list[j].name.length;
t;
