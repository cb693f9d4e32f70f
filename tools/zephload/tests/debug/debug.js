// A debugging session of the test program: run to a line in scale, look
// at the call chain and the values, step, leave the function, and quit.
// The run starts held at main (-break main): wait for that stop first.
Debug.echo("start " + Debug.wait(10000));
var b = Debug.breakline("program.c", 20);
Debug.echo("breakpoint " + b);
Debug.go();
Debug.echo("hit " + Debug.wait(10000));
Debug.where();
Debug.print("value");
Debug.print("value", "x");
Debug.print("factor", "d");
Debug.print("counter", "d");
Debug.print("mask", "b");
Debug.print("mask", "o");
Debug.print("letter", "c");
Debug.print("ratio", "f");
Debug.print("greeting", "s");
Debug.print("origin", "d");
Debug.print("table", "d");
Debug.printlocals();
Debug.stepover();
Debug.wait(10000);
Debug.print("product", "d");
Debug.stepout();
Debug.wait(10000);
Debug.where();
Debug.printlocals();
Debug.deletebreak(b);
Debug.showbreak(0);
Debug.echo("deleted");
Debug.quit();
