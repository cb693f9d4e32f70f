// A threads script as a project would ship it for its kernel: two queues
// of tasks, the second longer than the window may show (the 26th add is
// refused), the saved registers of a task asked by its handle.
var handles = [];
var asked = [];

function init()
{
  Threads.setColumns("Name", "Priority", "State", "Stack");
  Threads.setSortByNumber("Priority");
}

function update()
{
  Threads.clear();
  Threads.newqueue("Running");
  Threads.add("main", "10", "executing", "0x20001000", 0xF0000000);
  Threads.add("idle", "9", "runnable", "0x20001800", [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0x2000FF00, 0x101, 0x10150, 0x61000000]);
  Threads.newqueue("Waiting");
  try {
    for (var i = 0; i < 30; i++)
      Threads.add("worker" + i, "" + (100 - i), "wait event", "0x2000" + (2000 + i), 0x1000 + i);
  } catch (e) {
    Threads.newqueue("Refused");
    Threads.add("refused at " + i + ": " + e.message, "", "", "", 0);
  }
}

function getregs(handle)
{
  asked.push(typeof handle + " " + handle);
  return [handle, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x2000FE00, 0x101, 0x10150, 0x61000000];
}

function gettls(handle)
{
  return handle == null ? 0x20000400 : handle + 0x10;
}

function getname(address)
{
  if (address == 0x1f00)
    return "kernel_tick";
  return 42;
}
