#!/usr/bin/env bash
# What the MPRIS2 service costs and how fast it answers, on the test sound server and its private
# session bus:
#  1. the idle CPU of a program with a paused track, over SECONDS_IDLE seconds, without a client
#     and with `playerctl --follow` subscribed to its changes (the service polls nothing, so both
#     should be about the same);
#  2. the time from `playerctl next` to the next track's tone on the sink's monitor (the album's
#     tracks alternate two tones), against the time `paplay` of such a file takes from its start
#     to its sound (the ratio is printed); each is the median of ROUNDS rounds.
#
#   bench/mpris.sh [BUILD_DIR]      (default: build; the program must be built there)
#   SECONDS_IDLE=30 SETTLE=5 ROUNDS=5
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
program="$build/bin/quomm3u"
[[ -x $program ]] || { echo "missing $program" >&2; exit 2; }
export QUOMM3U_PROGRAM=$program
export SECONDS_IDLE=${SECONDS_IDLE:-30} SETTLE=${SETTLE:-5} ROUNDS=${ROUNDS:-5}

"$here/scripts/with-test-audio" python3 - <<'PY'
import math, os, shutil, statistics, struct, subprocess, sys, tempfile, threading, time, wave

program = os.environ["QUOMM3U_PROGRAM"]
idle = int(os.environ["SECONDS_IDLE"])
settle = int(os.environ["SETTLE"])
rounds = int(os.environ["ROUNDS"])
ticks = os.sysconf("SC_CLK_TCK")
RATE = 8000
BLOCK = RATE // 50  # 20 ms


def tone(path, hertz, seconds):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * hertz * i / 22050)))
                               for i in range(int(22050 * seconds))))


def cpu(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks


class Monitor:
    """Pitch of the test sink's monitor in 20 ms blocks, with the time each block ended."""

    def __init__(self):
        self.proc = subprocess.Popen(["parec", "-d", "test_a.monitor", "--raw", "--format=s16le",
                                      "--rate=%d" % RATE, "--channels=1", "--latency-msec=10"],
                                     stdout=subprocess.PIPE)
        self.blocks = []
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        while True:
            data = self.proc.stdout.read(BLOCK * 2)
            if len(data) < BLOCK * 2:
                return
            samples = struct.unpack("<%dh" % BLOCK, data)
            level = math.sqrt(sum(s * s for s in samples) / BLOCK)
            crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
            hertz = crossings * 50 // 2 if level > 300 else 0
            with self.lock:
                self.blocks.append((time.monotonic(), hertz))

    def wait_for(self, hertz, since, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            with self.lock:
                for at, h in self.blocks:
                    if at > since and abs(h - hertz) <= hertz / 8:
                        return at
            time.sleep(0.002)
        return None

    def close(self):
        self.proc.kill()


def playerctl(*args):
    return subprocess.run(["playerctl", "--player=quomm3u", *args], capture_output=True,
                          text=True).stdout.strip()


data = tempfile.mkdtemp(prefix="quomm3u-mpris-bench.")
try:
    album = os.path.join(data, "Music", "Bench")
    os.makedirs(album)
    os.makedirs(os.path.join(data, "quomm3u"))
    names = []
    # Alternating tones, so that every next track sounds different from the one before.
    for i, hertz in enumerate([440, 880] * 3):
        name = "%02d Tone %d.wav" % (i + 1, hertz)
        tone(os.path.join(album, name), hertz, 20)
        names.append(name)
    playlist = os.path.join(album, "bench.m3u")
    with open(playlist, "w") as f:
        f.write("\n".join(names) + "\n")
    ini = ["OutputDeviceName=Default DirectSound Device", "Volume=10000", "RepeatMode=2",
           "PlayWhenExecute=False"]
    with open(os.path.join(data, "quomm3u", "quomm3u.ini"), "wb") as f:
        f.write(("\r\n".join(ini) + "\r\n").encode("utf-16-le"))

    env = dict(os.environ, XDG_DATA_HOME=data, QT_QPA_PLATFORM="offscreen")
    proc = subprocess.Popen([program, playlist], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    for _ in range(200):
        if playerctl("status"):
            break
        time.sleep(0.05)
    # A paused track: the program's own position clock is off, so what remains is the service.
    playerctl("play")
    time.sleep(1)
    playerctl("pause")
    time.sleep(settle)

    def idle_cpu():
        before = cpu(proc.pid)
        time.sleep(idle)
        return cpu(proc.pid) - before

    alone = idle_cpu()
    follower = subprocess.Popen(["playerctl", "--player=quomm3u", "--follow", "metadata"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    followed = idle_cpu()
    follower.kill()
    print("idle, paused, no client:      %.2f s of CPU in %d s (%.3f %%)" % (alone, idle, 100 * alone / idle))
    print("idle, paused, playerctl -F:   %.2f s of CPU in %d s (%.3f %%)" % (followed, idle, 100 * followed / idle))

    monitor = Monitor()
    time.sleep(0.5)
    nexts = []
    playerctl("play")
    for _ in range(rounds):
        # A track sounds; then the next one is asked for, whose tone is the other.
        now = time.monotonic()
        low = monitor.wait_for(440, now, timeout=0.5)
        current = 440 if low is not None else 880
        if low is None and monitor.wait_for(880, now) is None:
            with monitor.lock:
                heard = [h for _, h in monitor.blocks[-50:]]
            print("no track sounded; last pitches heard:", heard, file=sys.stderr)
            sys.exit(1)
        time.sleep(0.5)
        asked = time.monotonic()
        playerctl("next")
        heard = monitor.wait_for(1320 - current, asked)
        if heard is None:
            print("the next track did not sound", file=sys.stderr)
            sys.exit(1)
        nexts.append(heard - asked)
    playerctl("stop")
    time.sleep(0.5)
    plays = []
    second = os.path.join(album, names[1])
    for _ in range(rounds):
        asked = time.monotonic()
        peer = subprocess.Popen(["paplay", second])
        heard = monitor.wait_for(880, asked)
        peer.kill()
        peer.wait()
        if heard is None:
            print("paplay did not sound", file=sys.stderr)
            sys.exit(1)
        plays.append(heard - asked)
        time.sleep(0.3)
    monitor.close()
    nxt = statistics.median(nexts)
    ply = statistics.median(plays)
    print("playerctl next to sound:      %.0f ms (median of %d)" % (1000 * nxt, rounds))
    print("paplay start to sound:        %.0f ms (median of %d)" % (1000 * ply, rounds))
    print("ratio next / paplay:          %.2f" % (nxt / ply))
    proc.terminate()
    proc.wait(timeout=10)
finally:
    shutil.rmtree(data, ignore_errors=True)
PY
