#!/usr/bin/env bash
# world_voice_test.sh SERVER [LAUNCHER] WORLD-VOICE
#
# Sends a file from one world-voice to another, which must receive all of it. The talker is started first.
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
