#!/usr/bin/env bash
# The game under a window manager (openbox in its own Xvfb): full screen remembered across
# starts, and a race that pauses and goes silent while its window is minimised.
# usage: desktop_test.sh Z8AVIRE MKDEMO
set -uo pipefail
game=$(realpath "$1")
mkdemo=$(realpath "$2")
for p in Xvfb openbox xdotool convert python3; do
  command -v $p >/dev/null || { echo "needs $p (tools/install-deps.sh installs it)"; exit 77; }
done
tmp=$(mktemp -d)
cd "$tmp"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3> display.txt 2>/dev/null & server=$!
for i in $(seq 100); do [[ -s display.txt ]] && break; sleep 0.1; done
export DISPLAY=:$(cat display.txt)
openbox --sm-disable >/dev/null 2>&1 & wm=$!
trap 'kill $wm $server 2>/dev/null; wait 2>/dev/null; [[ -n ${Z8_KEEP:-} ]] || rm -rf "$tmp"' EXIT
sleep 1
"$mkdemo" demo >/dev/null
export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config
export ASAN_OPTIONS=detect_leaks=0
unset J8_DATA
fail=0
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

# F11, quit, start again: the second start opens full screen.
printf 'wait 1000\nkey f11\nwait 1000\nquit\n' > f11.txt
SDL_AUDIODRIVER=dummy timeout 60 "$game" --data demo --script f11.txt 2> f11.err
grep -qx 'fullscreen = true' home/config/z8avire/z8avire.ini ||
  { echo "F11 was not remembered:"; cat home/config/z8avire/z8avire.ini f11.err; fail=1; }
printf 'wait 2000\nglshot full.png\nwait 1000\nquit\n' > full.txt
SDL_AUDIODRIVER=dummy timeout 60 "$game" --data demo --script full.txt 2> full.err
got=$( [[ -s full.png ]] && png_size full.png)
[[ $got == 1024x768 ]] || { echo "second start is not full screen: ${got:-no picture}"; cat full.err; fail=1; }
printf 'fullscreen = false\n' > home/config/z8avire/z8avire.ini

# A race, minimised 12 s after its start for about 5 s; P resumes it after it came back.
# Between two pictures taken while it is paused the clock and the money (the top left corner)
# stay; after P the clock runs on. The script and the window manager wait for each other
# (racing.png, restored), so a slow machine moves both sides alike.
cat > race.txt <<'SCRIPT'
wait 12000
glshot racing.png
waitfile restored
wait 2000
glshot paused1.png
wait 2000
glshot paused2.png
wait 1000
key p
wait 3000
glshot resumed.png
wait 500
quit
SCRIPT
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/audio.raw J8_AUTOPILOT=fast \
  timeout 120 "$game" --data demo --race 1 --script race.txt > race.out 2> race.err & pid=$!
for i in $(seq 600); do [[ -s racing.png ]] && break; sleep 0.1; done
window=$(timeout 20 xdotool search --sync --name '^Z8 Avire$' | head -1)
[[ -n $window ]] || { echo "no game window"; cat race.err; exit 1; }
timeout 20 xdotool windowminimize --sync "$window"
sleep 0.5
quiet_from=$(stat -c %s audio.raw)
sleep 4
quiet_to=$(stat -c %s audio.raw)
timeout 20 xdotool windowactivate --sync "$window" 2>/dev/null ||
  timeout 20 xdotool windowmap --sync "$window"
touch restored
wait $pid
cat race.err; [[ -z ${Z8_KEEP:-} ]] || echo "kept in $tmp"
# The insides of the clock's and the money's boxes: the cars keep rolling in a paused race, so
# the 3D picture round the boxes may change.
corner() {
  [[ -s $1 ]] && { convert "$1" -crop 196x20+20+19 +repage rgb:-
                   convert "$1" -crop 124x18+20+50 +repage rgb:-; } | md5sum
}
if [[ $(corner paused1.png) != "$(corner paused2.png)" || ! -s paused1.png ]]; then
  echo "the clock or the money changed while paused after the window came back"; fail=1
fi
if [[ $(corner paused2.png) == "$(corner resumed.png)" ]]; then
  echo "P did not resume the race"; fail=1
fi
# The audio output: silent while minimised, sound before it.
python3 - audio.raw "$quiet_from" "$quiet_to" <<'PY' || fail=1
import sys
data = open(sys.argv[1], 'rb').read()
a, b = int(sys.argv[2]), int(sys.argv[3])
a -= a % 4
if b - a < 44100:
    sys.exit(f"only {b - a} bytes of audio while minimised")
if any(data[a:b]):
    sys.exit("sound while minimised")
if not any(data[max(0, a - 200000):a]):
    sys.exit("no sound before minimising")
PY
exit $fail
