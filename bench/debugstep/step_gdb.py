# The peer's figure: gdb-multiarch stops at main, then times "next"
# followed by "info locals" (what a variable window shows) over the steps
# of the loop; prints the median in milliseconds.
import time

import gdb

gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("target remote " + gdb.convenience_variable("remote").string())
gdb.execute("break main")
gdb.execute("continue")
gdb.execute("next")
times = []
for i in range(int(gdb.convenience_variable("steps"))):
    start = time.perf_counter()
    gdb.execute("next", to_string=True)
    gdb.execute("info locals", to_string=True)
    times.append((time.perf_counter() - start) * 1000.0)
times.sort()
print("gdb-step-ms %.2f" % times[len(times) // 2])
gdb.execute("kill")
