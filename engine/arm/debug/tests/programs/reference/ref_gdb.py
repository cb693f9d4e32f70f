# One reference run inside gdb: connects to the board waiting on the port,
# then either stops at each breakpoint of the table once and records the
# frames, registers, locals and expression values there, or, from the first
# breakpoint, runs a script of stepping commands and records where each one
# ends.  Settings arrive as the JSON file named by $ref_config; the result
# is one JSON document.
import json
import time

import gdb


def run(command):
    try:
        return gdb.execute(command, to_string=True)
    except gdb.error as e:
        return "error: " + str(e)


def number(value):
    try:
        return int(value)
    except (gdb.error, TypeError, ValueError, OverflowError):
        return None


def value_record(value):
    if value.is_optimized_out:
        return {"text": "<optimized out>"}
    try:
        return {"text": str(value), "int": number(value)}
    except gdb.error as e:
        return {"text": "error: " + str(e)}


def position(frame):
    sal = frame.find_sal()
    return {
        "function": frame.name() or "",
        "pc": frame.pc(),
        "file": sal.symtab.filename if sal.symtab else "",
        "line": sal.line,
        "signal": frame.type() == gdb.SIGTRAMP_FRAME,
    }


def frame_locals(frame):
    found = {}
    try:
        block = frame.block()
    except RuntimeError:
        return found
    while block is not None:
        for symbol in block:
            if (symbol.is_variable or symbol.is_argument) and symbol.name not in found:
                try:
                    found[symbol.name] = value_record(symbol.value(frame))
                except gdb.error as e:
                    found[symbol.name] = {"text": "error: " + str(e)}
        if block.function is not None:
            break
        block = block.superblock
    return found


def record_stop(config, location):
    stop = {"location": location, "registers": {}, "frames": [], "expressions": {}}
    frame = gdb.newest_frame()
    for name in config["registers"]:
        stop["registers"][name] = number(frame.read_register(name)) & 0xFFFFFFFF
    stop["bt"] = run("bt")
    index = 0
    while frame is not None and index < 12:
        entry = position(frame)
        try:
            entry["sp"] = number(frame.read_register("sp")) & 0xFFFFFFFF
        except gdb.error:
            entry["sp"] = None
        run("frame %d" % index)
        entry["info"] = run("info frame")
        entry["locals"] = frame_locals(frame)
        stop["frames"].append(entry)
        try:
            frame = frame.older()
        except gdb.error:
            break
        index += 1
    run("frame 0")
    for expression in config["expressions"]:
        try:
            stop["expressions"][expression] = value_record(gdb.parse_and_eval(expression))
        except gdb.error as e:
            stop["expressions"][expression] = {"text": "error: " + str(e)}
    return stop


def main():
    with open(gdb.convenience_variable("ref_config").string()) as f:
        config = json.load(f)
    result = {"setup": [], "stops": [], "steps": []}
    for command in ["set pagination off", "set confirm off", "set width 0", "set height 0",
                    "set print pretty off", "set step-mode off"] + config.get("settings", []):
        run(command)
    for attempt in range(100):
        text = run("target remote " + config["remote"])
        if not text.startswith("error:"):
            break
        time.sleep(0.1)
    result["setup"].append(text)
    if not text.startswith("error:"):
        # Where gdb places a breakpoint on each location of "locate": the
        # address and line of every one of its locations.
        result["locations"] = {}
        for location in config.get("locate", []):
            answer = run("break " + location)
            placed = []
            for b in gdb.breakpoints():
                if b.location == location:
                    for l in b.locations:
                        placed.append({"pc": l.address, "line": l.source[1] if l.source else None})
                    run("delete %d" % b.number)
            result["locations"][location] = {"answer": answer, "places": placed}
        pending = {}
        for location in config["breakpoints"]:
            result["setup"].append(run("break " + location))
            numbers = [b.number for b in gdb.breakpoints() if b.location == location]
            if numbers:
                pending[numbers[-1]] = location
        hit = []

        def on_stop(event):
            hit[:] = [b.number for b in getattr(event, "breakpoints", [])]

        gdb.events.stop.connect(on_stop)
        while pending:
            hit[:] = []
            result["setup"].append(run("continue"))
            numbers = [n for n in hit if n in pending]
            if not numbers:
                result["setup"].append("stopped outside the table")
                break
            location = pending.pop(numbers[0])
            for n in numbers:
                pending.pop(n, None)
                run("delete %d" % n)
            if config.get("steps"):
                run("delete")
                result["steps"].append(dict(position(gdb.newest_frame()), command="break"))
                for command in config["steps"]:
                    answer = run(command)
                    entry = dict(position(gdb.newest_frame()), command=command)
                    # The frame "up" and "down" chose, and what gdb printed.
                    entry["selected"] = position(gdb.selected_frame())
                    entry["answer"] = answer
                    if answer.startswith("error:"):
                        entry["error"] = answer
                    result["steps"].append(entry)
                break
            result["stops"].append(record_stop(config, location))
            # Commands run at a stop after it is recorded ("set var ...").
            for command in config.get("after", {}).get(location, []):
                result["setup"].append(run(command))
    run("kill")
    with open(config["output"], "w") as f:
        json.dump(result, f)


main()
