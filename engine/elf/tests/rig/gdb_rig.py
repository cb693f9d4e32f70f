# Drives one reference run inside gdb.  With a board ("remote" set) it
# connects to the waiting board, breaks at every location of the table once,
# and at each stop records the registers, the frame, a dump of RAM and the
# answers to the stop's commands.  Without one it answers the commands over
# the program file alone.  The result is one JSON document; the settings
# arrive as the JSON file named by the convenience variable $rig_config.
import json
import time

import gdb


def run(command):
    try:
        return gdb.execute(command, to_string=True)
    except gdb.error as e:
        return "error: " + str(e)


def answer_all(commands, answers):
    for command in commands:
        answers[command] = run(command)


def run_board(config, result):
    # The board may still be opening its port.
    for attempt in range(100):
        text = run("target remote " + config["remote"])
        if not text.startswith("error:"):
            break
        time.sleep(0.1)
    result["setup"].append(text)
    if text.startswith("error:"):
        return

    # Locations gdb cannot place are recorded with gdb's answer and left out.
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
    while pending and len(result["stops"]) < config["maxStops"]:
        hit[:] = []
        result["setup"].append(run("continue"))
        numbers = [n for n in hit if n in pending]
        if not numbers:
            result["setup"].append("stopped outside the table")
            break
        location = pending.pop(numbers[0])
        for number in numbers:
            pending.pop(number, None)
            run("delete %d" % number)
        dump = "%s/ram-%d.bin" % (config["directory"], len(result["stops"]))
        run("dump binary memory %s 0x%x 0x%x" % (dump, config["ramStart"], config["ramStart"] + config["ramSize"]))
        stop = {
            "location": location,
            "registers": run("info registers"),
            "frame": run("info frame"),
            "ram": dump,
            "answers": {},
        }
        answer_all(config["commands"], stop["answers"])
        answer_all(config.get("perStop", {}).get(location, []), stop["answers"])
        result["stops"].append(stop)
    run("kill")


def main():
    config_path = gdb.convenience_variable("rig_config").string()
    with open(config_path) as f:
        config = json.load(f)
    result = {"setup": [], "stops": [], "answers": {}}
    for command in ["set pagination off", "set confirm off", "set width 0", "set height 0",
                    "set print pretty off"]:
        run(command)
    if "remote" in config:
        run_board(config, result)
    else:
        answer_all(config["commands"], result["answers"])
    with open(config["output"], "w") as f:
        json.dump(result, f)


main()
