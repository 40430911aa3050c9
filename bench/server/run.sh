#!/usr/bin/env bash
# Preview server benchmarks, each side by side with its peer in the same run:
#   1. fan-out latency and loss: orvana-preview vs a plain Node relay (ws)
#   2. "/" and "/img/" (300 KB PNG) requests per second: orvana-preview vs nginx
#   3. resident memory per idle WebSocket connection: orvana-preview vs the Node relay
# Usage: bench/server/run.sh [fanout|http|memory ...]   (all three by default)
# Needs the release build (scripts/setup) and the packages of scripts/setup.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ORVANA_BUILD_DIR:-$root/build/release}"
preview="$build/src/main/orvana-preview"
load="$build/bench/server/fanout-load"
relay="$root/bench/server/node-relay/relay.mjs"
work="$(mktemp -d)"
chmod 755 "$work"  # nginx workers run as another user
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -f "$work/nginx.pid" ]] && kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"

cmake --build "$build" --target orvana-preview fanout-load >/dev/null

wait_port() { for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.1; done; return 1; }
# Each sets $server_pid (not a command substitution: that would wait on the server's output).
start_preview() { "$preview" --listen "127.0.0.1:$1" >/dev/null 2>"$work/preview-$1.log" & server_pid=$!; pids+=($!); }
start_relay() { node "$relay" "$1" >/dev/null 2>"$work/relay-$1.log" & server_pid=$!; pids+=($!); }
start_server() { if [[ $1 == orvana ]]; then start_preview "$2"; else start_relay "$2"; fi; wait_port "$2"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

fanout() {
  echo "== fan-out: 1 plugin, N viewers, upArt at 50/s for 5 s (latency send->receipt, ms)"
  printf "%-8s %-14s %8s %8s %8s %10s\n" viewers server p50 p99 max lost
  for viewers in 100 1000; do
    for kind in orvana node; do
      local port=$((31100 + RANDOM % 500))
      start_server $kind $port
      local result
      result=$("$load" fanout --port $port --viewers $viewers --rate 50 --seconds 5)
      kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
      node -e 'const r=JSON.parse(process.argv[1]);console.log([String(r.viewers).padEnd(8),process.argv[2].padEnd(14),String(r.p50_ms).padStart(8),String(r.p99_ms).padStart(8),String(r.max_ms).padStart(8),String(r.lost).padStart(10)].join(" "))' "$result" "$kind"
    done
  done
}

http_bench() {
  echo "== HTTP with wrk (2 threads, 64 connections, 10 s): requests/s and p99, as a ratio to nginx"
  local docroot="$work/www" pictures="$work/pictures"
  mkdir -p "$docroot/img" "$pictures"
  # A 300 KB PNG of noise (incompressible, like a real artboard rendering).
  convert -size 320x316 xc: +noise Random -depth 8 "PNG24:$pictures/bench.png"
  cp "$pictures/bench.png" "$docroot/img/bench.png"
  local port=31701 nginx_port=31702
  start_server orvana $port
  local pid=$server_pid
  # Announce the picture folder as the plugin would, and save the served page for nginx.
  node -e '
    const ws = new (require(process.argv[1]).WebSocket)("ws://127.0.0.1:" + process.argv[2]);
    ws.on("open", () => { ws.send(JSON.stringify({action:"setPath",data:process.argv[3]})); setTimeout(() => ws.close(), 200); });
  ' "$root/bench/server/node-relay/node_modules/ws" $port "$pictures"
  sleep 0.5
  curl -s "http://127.0.0.1:$port/" -o "$docroot/index.html"
  cat >"$work/nginx.conf" <<CONF
worker_processes 2;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  types { text/html html; image/png png; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $docroot;
    location = /img/ { try_files /img/bench.png =404; default_type image/png; }
  }
}
CONF
  nginx -c "$work/nginx.conf" -p "$work"
  wait_port $nginx_port
  printf "%-24s %12s %10s %12s %10s %8s\n" path orvana_rps p99 nginx_rps p99 ratio
  for path in "/" "/img/?id=bench&time=1700000000000"; do
    local ours theirs
    ours=$(wrk -t2 -c64 -d10s --latency "http://127.0.0.1:$port$path" 2>&1)
    theirs=$(wrk -t2 -c64 -d10s --latency "http://127.0.0.1:$nginx_port$path" 2>&1)
    if grep -q "Non-2xx" <<<"$ours$theirs"; then echo "error answers for $path:"; echo "$ours$theirs"; exit 1; fi
    local ours_rps theirs_rps ours_p99 theirs_p99
    ours_rps=$(awk '/Requests\/sec/ {print $2}' <<<"$ours"); theirs_rps=$(awk '/Requests\/sec/ {print $2}' <<<"$theirs")
    ours_p99=$(awk '$1=="99%" {print $2}' <<<"$ours"); theirs_p99=$(awk '$1=="99%" {print $2}' <<<"$theirs")
    printf "%-24s %12s %10s %12s %10s %8.2f\n" "${path%%\?*}" "$ours_rps" "$ours_p99" "$theirs_rps" "$theirs_p99" \
      "$(echo "$ours_rps / $theirs_rps" | bc -l)"
  done
  kill "$(cat "$work/nginx.pid")"
  kill "$pid"
}

memory() {
  local connections=10000
  echo "== resident memory per idle WebSocket connection ($connections connections)"
  printf "%-10s %12s %12s %14s\n" server before_kib after_kib per_conn_kib
  for kind in orvana node; do
    local port=$((32100 + RANDOM % 500))
    start_server $kind $port
    local pid=$server_pid
    sleep 0.5
    local before after
    before=$(rss_kib "$pid")
    coproc LOAD { "$load" idle --port $port --connections $connections; }
    read -r ready count <&"${LOAD[0]}"
    sleep 1
    after=$(rss_kib "$pid")
    exec {LOAD[1]}>&-
    wait "$LOAD_PID" 2>/dev/null || true
    kill "$pid"; wait "$pid" 2>/dev/null || true
    printf "%-10s %12s %12s %14.2f\n" "$kind" "$before" "$after" "$(echo "($after - $before) / $count" | bc -l)"
  done
}

for what in "${@:-fanout http memory}"; do
  for w in $what; do
    case "$w" in
      fanout) fanout ;;
      http) http_bench ;;
      memory) memory ;;
      *) echo "unknown benchmark $w" >&2; exit 2 ;;
    esac
  done
done
