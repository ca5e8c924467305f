#!/usr/bin/env bash
# Plays the sample game under an Xvfb of its own for a while and samples the
# program's resident memory: the intro is clicked away, a new game starts,
# and the hero walks round the village (xdotool clicks), so the view scrolls
# and the map streams its tiles; with ZOLT_SOAK_ROUTE=maps he walks to the
# forest and back, again and again, with ZOLT_SOAK_ROUTE=forest round the
# forest, with ZOLT_SOAK_ROUTE=hover the pointer rests on the wolves. Prints one line per sample (seconds
# since the walk began, resident MB) and a summary.
#
#   bash tools/memory-soak.sh [minutes] [sample seconds]
#   ZOLT_SOAK_ROUTE=maps bash tools/memory-soak.sh 20
#   ZOLT_SOAK_WRAPPER="heaptrack -o /tmp/zolt" bash tools/memory-soak.sh 5
#
# Runs build/game/flow/zolt (or $ZOLT_BUILD_DIR) on a copy of the data root's
# settings, so the build's own settings and records stay untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
MINUTES=${1:-20}
EVERY=${2:-30}
BUILD_DIR=$(realpath "${ZOLT_BUILD_DIR:-build}")
PROGRAM=${ZOLT_PROGRAM:-$BUILD_DIR/game/flow/zolt}
DATA="$BUILD_DIR/gamedata"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: cmake --build $BUILD_DIR --target zolt"; exit 1; }

work=$(mktemp -d)
root="$work/root"
mkdir -p "$root/bin/log"
for f in "$DATA"/*; do
  case "$(basename "$f")" in bin | Save | GameCFG.vycfg) ;; *) cp -al "$f" "$root/" 2>/dev/null || cp -a "$f" "$root/" ;; esac
done
cp "$DATA/GameCFG.vycfg" "$root/"
for f in "$DATA"/bin/*; do
  case "$(basename "$f")" in log | screenshot_*) ;; *) cp -al "$f" "$root/bin/" 2>/dev/null || cp -a "$f" "$root/bin/" ;; esac
done

source tools/xvfb.sh
start_xvfb
pid=""
# The server's own clean-up (set by start_xvfb) runs after ours.
eval "set -- $(trap -p EXIT)"
xvfb_cleanup=$3
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
  eval "$xvfb_cleanup"
}
trap cleanup EXIT

log() { cat "$root"/bin/log/*.txt 2>/dev/null || true; }
wait_log() {   # text, seconds
  for _ in $(seq 1 $(($2 * 10))); do log | grep -qF "$1" && return 0; sleep 0.1; done
  echo "memory-soak: \"$1\" not seen"; return 1
}
click() { xdotool mousemove "$1" "$2"; sleep 0.15; xdotool click 1; }

(cd "$root/bin" && ALSOFT_DRIVERS=null ZOLT_MESSAGEBOX=stderr LP_NUM_THREADS=${LP_NUM_THREADS:-2} exec ${ZOLT_SOAK_WRAPPER:-} "$PROGRAM") \
  >"$work/stdout" 2>&1 &
pid=$!
wait_log "Title: warning movie" 30
for _ in $(seq 1 60); do log | grep -qF "Title: main menu" && break; click 900 700; sleep 0.3; done
wait_log "Title: main menu" 10
sleep 0.8
# Start, then the easy difficulty.
click 532 440
wait_log "Title: difficulty choice" 10
sleep 0.8
click 532 380
wait_log "LuaLog: entered the village" 60
sleep 1

# The process whose memory counts: the program itself, also under a wrapper.
target=$(pgrep -n -f "^$PROGRAM" || echo "$pid")
rss() { awk '/^VmRSS/ { print int($2 / 1024) }' "/proc/$target/status" 2>/dev/null || echo 0; }

# The hero's map point and the map's size, followed click by click: the
# view holds the hero in its middle unless it would leave the map, so a map
# point lies at a known screen point (the routes keep to open ground).
hx=540 hy=780 mw=4096 mh=3072
clamp() { local v=$1; [ "$v" -lt "$2" ] && v=$2; [ "$v" -gt "$3" ] && v=$3; echo "$v"; }
walk_to() {   # map x, map y: in steps that stay on the screen
  while [ "$hx" -ne "$1" ] || [ "$hy" -ne "$2" ]; do
    local tx ty left top dx dy
    tx=$(clamp "$1" $((hx - 380)) $((hx + 380)))
    ty=$(clamp "$2" $((hy - 280)) $((hy + 280)))
    left=$(clamp $((hx - 512)) 0 $((mw - 1024)))
    top=$(clamp $((hy - 384)) 0 $((mh - 768)))
    click $((tx - left)) $((ty - top))
    dx=$((tx > hx ? tx - hx : hx - tx))
    dy=$((ty > hy ? ty - hy : hy - ty))
    sleep $(((dx > dy ? dx : dy) / 110 + 1))
    hx=$tx hy=$ty
  done
}
changes() { log | grep -c "LuaLog: ChangeMap" || true; }
# Walks into a connection's trigger area and waits for the map change.
cross_to() {   # map x, map y, arrival x, arrival y, new map's width, height
  local before
  before=$(changes)
  walk_to "$1" "$2"
  for _ in $(seq 1 200); do [ "$(changes)" -gt "$before" ] && break; sleep 0.1; done
  [ "$(changes)" -gt "$before" ] || { echo "memory-soak: no map change at $1,$2"; exit 1; }
  sleep 2
  hx=$3 hy=$4 mw=$5 mh=$6
}

# Below the start, out of the regions of the elder's yard and the shrine.
walk_to 540 900
start=$(date +%s)
end=$((start + MINUTES * 60))
next=$start
first=$(rss)
echo "seconds resident_MB"
sample() {
  kill -0 "$target" 2>/dev/null || { echo "memory-soak: the program ended"; exit 1; }
  if log | grep -qF "Game over"; then echo "memory-soak: the game ended"; exit 1; fi
  local now
  now=$(date +%s)
  if [ "$now" -ge "$next" ]; then
    echo "$((now - start)) $(rss)"
    next=$((next + EVERY))
  fi
}
route=${ZOLT_SOAK_ROUTE:-village}
if [ "$route" = hover ]; then
  # Back at the start, the pointer resting on the wolves up and right of
  # the hero and moving between them (their health bar, name and ring).
  walk_to 540 780
  while [ "$(date +%s)" -lt "$end" ]; do
    for point in "728 272" "700 250" "760 290"; do
      # shellcheck disable=SC2086  # x and y
      xdotool mousemove $point
      sleep 3
      sample
    done
  done
elif [ "$route" = forest ]; then
  # Into the forest, then back and forth along its open row.
  walk_to 3700 900
  walk_to 3700 1500
  cross_to 4030 1500 160 600 1600 1200
  walk_to 300 860
  while [ "$(date +%s)" -lt "$end" ]; do
    walk_to 1500 860
    sample
    walk_to 300 860
    sample
  done
elif [ "$route" = maps ]; then
  # Village and forest in turn, through the road east and the forest's edge.
  walk_to 3700 900
  walk_to 3700 1500
  while [ "$(date +%s)" -lt "$end" ]; do
    cross_to 4030 1500 160 600 1600 1200
    sample
    cross_to 40 600 3850 1500 4096 3072
    sample
  done
else
  # A loop round the open south of the village.
  walk_to 1100 900
  walk_to 1100 1850
  while [ "$(date +%s)" -lt "$end" ]; do
    for point in "3700 1850" "3700 2700" "600 2700" "600 1850" "1100 1850"; do
      # shellcheck disable=SC2086  # x and y
      walk_to $point
      sample
    done
  done
fi
last=$(rss)
echo "memory-soak: ${first} MB after entering the village, ${last} MB after ${MINUTES} minutes"
kill "$target" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
