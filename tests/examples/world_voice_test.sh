#!/usr/bin/env bash
# world_voice_test.sh SERVER [LAUNCHER] WORLD-VOICE
#
# Sends a file from one world-voice to another, which must receive all of it. The talker is started first. Then both
# programs are given wrong arguments, which they must refuse at once and by name.
set -euo pipefail
server=$1
shift

folder=$(mktemp -d "$PWD/world-voice.XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$folder"' EXIT
cd "$folder"

mkfifo port
"$server" --port 0 --tcp-only >port &
read -r port <port

seq 1000 >spoken # 3893 bytes: the last frame is a short one
"$@" talk spoken "$port" >talker.log &
talker=$!
"$@" listen heard "$port" >listener.log
wait $talker

cmp spoken heard
grep 'sent 61 frames, 3893 bytes' talker.log
grep 'received 61 frames, 3893 bytes' listener.log

if "$@" talk spoken "$port" not.an.address 2>error.log; then exit 1; fi
grep 'Bad or missing server IP-string' error.log

# A usage error exits 2, as with the other tools.
for arguments in '' 'speak spoken 1' 'talk spoken' 'talk spoken 1 127.0.0.1 more' 'talk spoken 0' 'talk spoken 65536' \
    'talk spoken 1x'; do
    status=0
    # shellcheck disable=SC2086
    "$@" $arguments 2>error.log || status=$?
    ((status == 2))
    grep -q '^Usage' error.log
done

# A file that cannot be read is refused at once, before anything waits for a listener.
mkdir folder
if timeout 20 "$@" talk folder "$port" 2>error.log; then exit 1; fi
grep -E '^world-voice: cannot (open|read) folder' error.log

# refused TEXT ARGUMENT...: the server refuses the arguments with a usage error, and names what it refuses.
refused() {
    local status=0
    timeout 20 "$server" "${@:2}" 2>error.log || status=$?
    cat error.log
    ((status == 2)) && grep -q "^world-server: $1" error.log && grep -q '^Usage' error.log
}
refused '"70000" is no port' --port 70000
refused '"x" is no port' --port x
refused '"1.2.3" is no address' --port 0 --address 1.2.3
refused '"--udp" is no option' --port 0 --udp
refused '--address needs a value' --port 0 --address
refused '--port is missing' --tcp-only
