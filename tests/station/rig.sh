# The multi-PC rig: a station's PCs and NATS servers on one machine. Each host
# is a network namespace joined to a bridge by a veth pair; the bridge and the
# delay taps live in a switch namespace of their own, so the machine's own
# network is never touched. Each PC is a real kolvarn in its own contest
# folder and private tmux server, driven with the helpers of tests/e2e/lib.sh.
# Faults: nftables partitions and drops (a table in the host's namespace),
# vde_switch + wirefilter for delay and jitter, libfaketime for a clock offset,
# kill -9, SIGSTOP for a server that stops answering.
#
# Without root (no `ip netns`) every host is the loopback address with ports
# of its own; the faults that need the kernel are then not available
# (rig_can_fault says so) and the rig says this in the test's output.
#
# Everything it makes is torn down on exit, on failure, on a signal and when
# the rig's own watchdog (RIG_TIMEOUT seconds, default 100) fires. With
# RIG_MANIFEST set, each thing made is listed there ("ns NAME", "pid PID",
# "sock NAME", "dir PATH") for a test that checks the teardown.
#
# Usage: source "$(dirname "$0")/rig.sh"; rig_init <kolvarn binary> <source dir>
#   rig_host NAME                 a host (namespace) on the bridge
#   rig_server NAME HOST [opts]   nats-server with JetStream on HOST (see there)
#   rig_pc NAME HOST [opts]       a PC's contest folder on HOST (see there)
#   on PC COMMAND...              runs a lib.sh helper against that PC's pane
#   rig_in HOST COMMAND...        runs a command inside the host's namespace

# shellcheck source=../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

rig_init() {
  command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
  command -v nats-server >/dev/null || { echo "SKIP: nats-server is not installed"; exit 77; }
  KOLVARN=$(readlink -f "$1")
  SRC=$(readlink -f "$2")
  EXPORT=$(dirname "$KOLVARN")/src/app/export/kolvarn-export
  E2E_CONF="$SRC/tests/e2e/tmux-test.conf"
  E2E_RUNS=0
  RIG_ID=${RIG_ID:-$(printf '%04x' $(((RANDOM << 1 ^ $$) & 0xffff)))}
  RIG_DIR=$(mktemp -d /tmp/kolvarn-rig-XXXXXX)
  E2E_DIR=$RIG_DIR
  RIG_SW="kvrig-$RIG_ID-sw"
  RIG_HOSTS=() RIG_PCS=() RIG_SERVERS=() RIG_PIDS=() RIG_NS=()
  declare -gA RIG_IP=() RIG_NETNS=() RIG_IFINDEX=() PC_HOST=() PC_ENV=() SRV_HOST=() SRV_PORT=()
  declare -gA SRV_MPORT=() SRV_CPORT=() SRV_PID=() SRV_ARGS=() RIG_DELAYED=()
  RIG_NEXT_HOST=10
  : "${RIG_MANIFEST:=/dev/null}"
  rig_note dir "$RIG_DIR"
  trap rig_cleanup EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'exit 129' HUP
  # The watchdog is one process, so that ending it leaves nothing behind.
  perl -e 'sleep shift; print STDERR "rig: timed out\n"; kill "TERM", shift' "${RIG_TIMEOUT:-100}" $$ &
  RIG_WATCHDOG=$!
  if [ "${RIG_FORCE_LOOPBACK:-0}" != 1 ] && [ "$(id -u)" = 0 ] && ip netns add "$RIG_SW" 2>/dev/null; then
    RIG_MODE=netns
    RIG_NS+=("$RIG_SW")
    rig_note ns "$RIG_SW"
    ip -n "$RIG_SW" link set lo up
    ip -n "$RIG_SW" link add br0 type bridge
    ip -n "$RIG_SW" link set br0 up
    echo "rig: network namespaces on a bridge (namespace prefix kvrig-$RIG_ID)"
  else
    RIG_MODE=loopback
    echo "rig: no network namespaces (needs root): every host on 127.0.0.1 with ports of its own;" \
      "partitions, drops and delay are not available"
  fi
}

rig_note() { echo "$1 $2" >>"$RIG_MANIFEST"; }

# rig_can_fault: true when partitions, drops and delay can be made.
rig_can_fault() { [ "$RIG_MODE" = netns ]; }

rig_cleanup() {
  local status=$?
  set +e
  [ -n "${RIG_WATCHDOG:-}" ] && kill "$RIG_WATCHDOG" 2>/dev/null && wait "$RIG_WATCHDOG" 2>/dev/null
  if [ $status -ne 0 ] && [ $status -ne 77 ]; then
    local pc srv
    for pc in "${RIG_PCS[@]}"; do
      echo "---- last screen of $pc ----" >&2
      tmux -L "kvrig-$RIG_ID-$pc" capture-pane -p -t e2e >&2 2>/dev/null
    done
    for srv in "${RIG_SERVERS[@]}"; do
      echo "---- last lines of server $srv ----" >&2
      # A server that crashed says why at the top of its stack dump.
      grep -m1 -B2 -A6 -E '^(panic|fatal error):' "$RIG_DIR/srv-$srv/server.log" >&2 2>/dev/null
      tail -n 15 "$RIG_DIR/srv-$srv/server.log" >&2 2>/dev/null
    done
  fi
  local pc
  for pc in "${RIG_PCS[@]}"; do tmux -L "kvrig-$RIG_ID-$pc" kill-server 2>/dev/null; done
  local pid
  for pid in "${RIG_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  for pid in "${RIG_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  # Everything still running in a namespace of the rig (wirefilter, a PC's
  # shell) ends with it: hosts first, then the switch.
  local ns i
  for ((i = ${#RIG_NS[@]} - 1; i >= 0; i--)); do
    ns=${RIG_NS[$i]}
    local tries=0
    while pids=$(ip netns pids "$ns" 2>/dev/null) && [ -n "$pids" ] && [ $tries -lt 50 ]; do
      # shellcheck disable=SC2086
      kill -KILL $pids 2>/dev/null
      tries=$((tries + 1))
      sleep 0.05
    done
    ip netns del "$ns" 2>/dev/null
  done
  chmod -R u+w "$RIG_DIR" 2>/dev/null
  rm -rf "$RIG_DIR"
  exit $status
}

# rig_host NAME: a host on the bridge, address 10.99.0.N/24 (127.0.0.1 on loopback).
rig_host() {
  local name=$1
  RIG_HOSTS+=("$name")
  if [ "$RIG_MODE" = loopback ]; then
    RIG_IP[$name]=127.0.0.1
    return 0
  fi
  local ns="kvrig-$RIG_ID-$name" n=$RIG_NEXT_HOST
  RIG_NEXT_HOST=$((n + 1))
  ip netns add "$ns"
  RIG_NS+=("$ns")
  rig_note ns "$ns"
  RIG_NETNS[$name]=$ns
  RIG_IFINDEX[$name]=$n
  RIG_IP[$name]=10.99.0.$n
  ip -n "$RIG_SW" link add "h$n" type veth peer name eth0 netns "$ns"
  ip -n "$RIG_SW" link set "h$n" master br0 up
  ip -n "$ns" addr add "10.99.0.$n/24" dev eth0
  ip -n "$ns" link set eth0 up
  ip -n "$ns" link set lo up
}

# rig_in HOST COMMAND...: the command inside that host's namespace.
rig_in() {
  local host=$1
  shift
  if [ "$RIG_MODE" = netns ]; then
    ip netns exec "${RIG_NETNS[$host]}" "$@"
  else
    "$@"
  fi
}

# rig_exec HOST COMMAND...: becomes the command inside the host's namespace,
# so that a background job's $! is the command's own pid.
rig_exec() {
  local host=$1
  shift
  if [ "$RIG_MODE" = netns ]; then
    exec ip netns exec "${RIG_NETNS[$host]}" "$@"
  else
    exec "$@"
  fi
}

# A TCP port nobody listens on yet (loopback mode); in a namespace the fixed one.
rig_port() {
  local fixed=$1
  if [ "$RIG_MODE" = netns ]; then
    echo "$fixed"
    return
  fi
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || break
  done
  echo "$p"
}

# rig_station_server NAME HOST [--cluster ...]: a server of the station, with
# the users the project ships.
rig_station_server() {
  local name=$1 host=$2
  shift 2
  rig_server "$name" "$host" --conf "$SRC/station/station-users.conf" "$@"
}

# rig_server NAME HOST [--cluster NAME,NAME,...] [--conf FILE]: a nats-server
# with JetStream and a store folder of its own, started and answering. A
# cluster lists every member's name (the member itself included); the
# members must all be declared with rig_server_declare before any starts.
# --conf FILE is added to the generated configuration (accounts, users).
rig_server() {
  rig_server_declare "$@"
  rig_server_start "$1"
}

rig_server_declare() {
  local name=$1 host=$2
  shift 2
  RIG_SERVERS+=("$name")
  SRV_HOST[$name]=$host
  SRV_PORT[$name]=$(rig_port 4222)
  SRV_MPORT[$name]=$(rig_port 8222)
  SRV_CPORT[$name]=$(rig_port 6222)
  SRV_ARGS[$name]="$*"
  mkdir -p "$RIG_DIR/srv-$name/store"
}

rig_server_conf() {
  local name=$1 host=${SRV_HOST[$1]}
  local ip=${RIG_IP[$host]} cluster="" conf=""
  set -- ${SRV_ARGS[$name]}
  while [ $# -gt 0 ]; do
    case $1 in
      --cluster) cluster=$2; shift 2 ;;
      --conf) conf=$2; shift 2 ;;
      *) fail "rig_server: unknown option $1" ;;
    esac
  done
  cat <<EOF
server_name: $name
listen: $ip:${SRV_PORT[$name]}
http: $ip:${SRV_MPORT[$name]}
jetstream {
  store_dir: "$RIG_DIR/srv-$name/store"
  max_memory_store: 64MB
  max_file_store: 1GB
}
EOF
  if [ -n "$cluster" ]; then
    local routes="" m
    for m in ${cluster//,/ }; do
      [ "$m" = "$name" ] && continue
      routes+="    nats-route://${RIG_IP[${SRV_HOST[$m]}]}:${SRV_CPORT[$m]}"$'\n'
    done
    printf 'cluster {\n  name: kvrig\n  listen: %s:%s\n  routes: [\n%s  ]\n}\n' "$ip" "${SRV_CPORT[$name]}" "$routes"
  fi
  # nats-server includes only relative paths: the file goes in as it is.
  [ -z "$conf" ] || cat "$conf"
}

# rig_server_start NAME [--empty]: (re)starts a declared server, with its store
# as it was or, with --empty, an empty one; waits until it is ready.
rig_server_start() {
  local name=$1 host=${SRV_HOST[$1]}
  [ "${2:-}" != --empty ] || { rm -rf "$RIG_DIR/srv-$name/store"; mkdir -p "$RIG_DIR/srv-$name/store"; }
  rig_server_conf "$name" >"$RIG_DIR/srv-$name/nats.conf"
  : >"$RIG_DIR/srv-$name/server.log"
  rig_exec "$host" nats-server -c "$RIG_DIR/srv-$name/nats.conf" >>"$RIG_DIR/srv-$name/server.log" 2>&1 &
  SRV_PID[$name]=$!
  RIG_PIDS+=($!)
  rig_note pid $!
  local deadline=$(($(now_ms) + 10000))
  until grep -q 'Server is ready' "$RIG_DIR/srv-$name/server.log"; do
    kill -0 "${SRV_PID[$name]}" 2>/dev/null || fail "nats-server $name ended: $(tail -n 5 "$RIG_DIR/srv-$name/server.log")"
    [ "$(now_ms)" -lt $deadline ] || fail "nats-server $name not ready within 10 s"
    sleep 0.05
  done
}

# The URL a PC gives for that server.
rig_server_url() { echo "nats://${RIG_IP[${SRV_HOST[$1]}]}:${SRV_PORT[$1]}"; }

# kill -9 of a server; SIGSTOP (it stops answering, its connections stay) and SIGCONT.
rig_server_kill() { kill -KILL "${SRV_PID[$1]}" 2>/dev/null; wait "${SRV_PID[$1]}" 2>/dev/null || true; }
rig_server_stall() { kill -STOP "${SRV_PID[$1]}"; }
rig_server_resume() { kill -CONT "${SRV_PID[$1]}"; }

# rig_monitor SERVER PATH: a page of the server's monitoring port (varz, jsz, routez...).
rig_monitor() {
  local host=${SRV_HOST[$1]}
  rig_in "$host" curl -s --max-time 2 "http://${RIG_IP[$host]}:${SRV_MPORT[$1]}/$2"
}

# rig_wait_cluster SERVER N [timeout]: until that member has N-1 routes and
# JetStream a meta leader that is running.
rig_wait_cluster() {
  local srv=$1 n=$2 timeout=${3:-20}
  local deadline=$(($(now_ms) + timeout * 1000)) leader
  while :; do
    leader=$(rig_monitor "$srv" jsz | sed -n 's/^ *"leader": "\(.*\)",*$/\1/p' | head -1)
    if [ "$(rig_monitor "$srv" routez | grep -c '"rid"')" -ge $((n - 1)) ] && [ -n "$leader" ] &&
      [ -n "${SRV_PID[$leader]:-}" ] && kill -0 "${SRV_PID[$leader]}" 2>/dev/null; then
      return 0
    fi
    [ "$(now_ms)" -lt $deadline ] || fail "cluster of $n not formed at $srv within ${timeout}s (leader '$leader')"
    sleep 0.2
  done
}

# rig_nats_ping FROM_HOST SERVER [timeout_s]: the server answers INFO and
# PING across the network from that host; prints the round trip of the PING in ms.
rig_nats_ping() {
  local from=$1 srv=$2 timeout=${3:-2}
  local ip=${RIG_IP[${SRV_HOST[$srv]}]} port=${SRV_PORT[$srv]}
  # shellcheck disable=SC2016
  rig_in "$from" timeout "$timeout" bash -c '
    exec 3<>"/dev/tcp/$1/$2" || exit 1
    IFS= read -r info <&3 && [[ $info == INFO* ]] || exit 1
    printf "CONNECT {\"verbose\":false,\"pedantic\":false}\r\nPING\r\n" >&3
    IFS= read -r pong <&3 && [[ $pong == PONG* ]] || exit 1
    # The second PING alone is timed: nothing of ours is then unacknowledged.
    t0=${EPOCHREALTIME/[.,]/}
    printf "PING\r\n" >&3
    IFS= read -r pong <&3 && [[ $pong == PONG* ]] || exit 1
    t1=${EPOCHREALTIME/[.,]/}
    echo $(((t1 - t0) / 1000))' _ "$ip" "$port" 2>/dev/null
}

# ---- faults ----------------------------------------------------------------

# rig_partition "HOST..." "HOST...": nothing passes between the two groups
# (dropped, as a pulled cable drops it); the hosts of one group still see each other.
rig_partition() {
  rig_can_fault || fail "rig_partition needs network namespaces"
  local a b
  for a in $1; do for b in $2; do rig_block "$a" "$b"; rig_block "$b" "$a"; done; done
}

# rig_block HOST PEER: HOST takes nothing from PEER and sends nothing to it.
rig_block() {
  local host=$1 peer=${RIG_IP[$2]}
  rig_table "$host"
  ip netns exec "${RIG_NETNS[$host]}" nft add rule inet kolvarn_rig input ip saddr "$peer" drop
  ip netns exec "${RIG_NETNS[$host]}" nft add rule inet kolvarn_rig output ip daddr "$peer" drop
}

# rig_loss HOST PERCENT: that share of the host's packets, both ways, is dropped.
rig_loss() {
  rig_can_fault || fail "rig_loss needs network namespaces"
  rig_table "$1"
  local match=(numgen random mod 100 '<' "$2")
  [ "$2" -lt 100 ] || match=()
  ip netns exec "${RIG_NETNS[$1]}" nft add rule inet kolvarn_rig input iifname eth0 "${match[@]}" drop
  ip netns exec "${RIG_NETNS[$1]}" nft add rule inet kolvarn_rig output oifname eth0 "${match[@]}" drop
}

rig_table() {
  local ns=${RIG_NETNS[$1]}
  ip netns exec "$ns" nft list table inet kolvarn_rig >/dev/null 2>&1 && return 0
  ip netns exec "$ns" nft -f - <<'EOF'
table inet kolvarn_rig {
  chain input { type filter hook input priority 0; policy accept; }
  chain output { type filter hook output priority 0; policy accept; }
}
EOF
}

# rig_heal: every partition and drop rule of every host is gone.
rig_heal() {
  local h
  for h in "${RIG_HOSTS[@]}"; do
    ip netns exec "${RIG_NETNS[$h]}" nft delete table inet kolvarn_rig 2>/dev/null || true
  done
}

# rig_delay HOST MS [JITTER_MS]: the host's link delays every frame both ways
# (vde_switch + wirefilter between its veth and the bridge).
rig_delay() {
  rig_can_fault || fail "rig_delay needs network namespaces"
  command -v vde_switch >/dev/null && command -v wirefilter >/dev/null || fail "vde_switch or wirefilter missing"
  local host=$1 ms=$2 jitter=${3:-0} n=${RIG_IFINDEX[$1]}
  [ -z "${RIG_DELAYED[$host]:-}" ] || rig_undelay "$host"
  local dir="$RIG_DIR/vde-$host" sw=(ip -n "$RIG_SW")
  mkdir -p "$dir"
  "${sw[@]}" link add "d$n" type bridge
  "${sw[@]}" link set "d$n" up
  "${sw[@]}" link set "h$n" master "d$n"
  "${sw[@]}" tuntap add "ta$n" mode tap
  "${sw[@]}" tuntap add "tb$n" mode tap
  "${sw[@]}" link set "ta$n" master "d$n" up
  "${sw[@]}" link set "tb$n" master br0 up
  ip netns exec "$RIG_SW" vde_switch --daemon --hub --tap "ta$n" --sock "$dir/sock" --pidfile "$dir/switch.pid" \
    </dev/null >"$dir/switch.log" 2>&1
  local delay=$ms
  [ "$jitter" = 0 ] || delay="$ms+$jitter"
  ip netns exec "$RIG_SW" setsid -f sh -c "sleep infinity | exec wirefilter -v '$dir/sock:tap://tb$n' -d $delay" \
    </dev/null >"$dir/wirefilter.log" 2>&1
  RIG_DELAYED[$host]=1
}

# rig_undelay HOST: the host's link goes straight to the bridge again.
rig_undelay() {
  local host=$1 n=${RIG_IFINDEX[$1]} pid
  for pid in $(ip netns pids "$RIG_SW"); do
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qE "(tap://tb$n|--tap ta$n) "; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
  ip -n "$RIG_SW" link set "h$n" master br0
  ip -n "$RIG_SW" link del "ta$n" 2>/dev/null || true
  ip -n "$RIG_SW" link del "tb$n" 2>/dev/null || true
  ip -n "$RIG_SW" link del "d$n" 2>/dev/null || true
  unset "RIG_DELAYED[$host]"
}

# The environment that sets a process's wall clock SECONDS off (libfaketime);
# the monotonic clock stays true.
rig_clock_env() {
  local lib
  lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -1)
  [ -n "$lib" ] || fail "libfaketime is not installed"
  local s=$1
  [ "${s:0:1}" = - ] || s="+$s"
  echo "LD_PRELOAD=$lib FAKETIME=${s}s FAKETIME_DONT_FAKE_MONOTONIC=1"
}

# ---- PCs -------------------------------------------------------------------

# rig_pc NAME HOST [--clock-offset SECONDS]: a fresh contest folder (default
# data, the e2e platform settings) for a PC on HOST.
rig_pc() {
  local name=$1 host=$2
  shift 2
  RIG_PCS+=("$name")
  PC_HOST[$name]=$host
  PC_ENV[$name]=""
  while [ $# -gt 0 ]; do
    case $1 in
      --clock-offset) PC_ENV[$name]=$(rig_clock_env "$2"); shift 2 ;;
      *) fail "rig_pc: unknown option $1" ;;
    esac
  done
  mkdir -p "$RIG_DIR/pc-$name"
  rig_note sock "kvrig-$RIG_ID-$name"
  on "$name" new_contest
}

# on PC COMMAND...: a lib.sh helper (start_shell, keys, screen, wait_for,
# log_qso_shown...) against that PC's pane and contest folder.
on() {
  local pc=$1
  shift
  local E2E_SOCK="kvrig-$RIG_ID-$pc" CONTEST="$RIG_DIR/pc-$pc" E2E_ENV=${PC_ENV[$pc]} E2E_RUNS=${PC_RUNS[$pc]:-0}
  local -a E2E_LAUNCH=()
  [ "$RIG_MODE" != netns ] || E2E_LAUNCH=(ip netns exec "${RIG_NETNS[${PC_HOST[$pc]}]}")
  local status=0
  "$@" || status=$?
  PC_RUNS[$pc]=$E2E_RUNS  # each PC counts its own runs of kolvarn
  return $status
}
declare -gA PC_RUNS=()

# The PC's contest folder.
pc_dir() { echo "$RIG_DIR/pc-$1"; }

# rig_rigctld PC: Hamlib's dummy radio (rigctld -m 1) on the PC's host, and
# the PC's kolvarn.cfg pointed at it.
rig_rigctld() {
  local pc=$1 host=${PC_HOST[$1]} port
  command -v rigctld >/dev/null || fail "rigctld is not installed"
  port=$(rig_port 4532)
  rig_exec "$host" rigctld -m 1 -T 127.0.0.1 -t "$port" >/dev/null 2>&1 &
  RIG_PIDS+=($!)
  rig_note pid $!
  local deadline=$(($(now_ms) + 5000))
  until rig_in "$host" timeout 2 rigctl -m 2 -r "127.0.0.1:$port" f >/dev/null 2>&1; do
    [ "$(now_ms)" -lt $deadline ] || fail "rigctld for $pc does not answer"
    sleep 0.1
  done
  printf 'RIG_MODEL = 2\nRIG_DEVICE = 127.0.0.1:%s\n' "$port" >>"$(pc_dir "$pc")/kolvarn.cfg"
  PC_RIG_PORT[$pc]=$port
}
declare -gA PC_RIG_PORT=()

# rig_radio PC COMMAND...: a rigctl command to that PC's dummy radio.
rig_radio() {
  local pc=$1
  shift
  rig_in "${PC_HOST[$pc]}" timeout 5 rigctl -m 2 -r "127.0.0.1:${PC_RIG_PORT[$pc]}" "$@" >/dev/null
}

# ---- a station's PCs -------------------------------------------------------

declare -gA PC_PREFIX=() PC_NAME=()

# pc_credentials PC TEXT: the PC's credentials file (owner-only), holding TEXT.
pc_credentials() {
  local file
  file="$(pc_dir "$1")/station.cred"
  (umask 077 && echo "$2" >"$file")
}

# rig_station_pc PC HOST [rig_pc options] [--servers "SERVER..."] -- [NAME=value ...]:
# a PC of the station DL1ABC whose previous setup (14 MHz CW OPERATING, port
# NONE, digits sent as they are, 48 WpM, no PTT delay) takes it straight to
# the operating screen, keying into a trace (keyed.txt). The n-th PC made is
# PCn of the shipped users (station/station-users.conf); with --servers it
# is one of the station on those servers, with its credentials file. The
# NAME=value words after "--" go into its kolvarn.cfg too (SERIALS=STATION).
rig_station_pc() {
  local pc=$1 host=$2 servers=""
  shift 2
  local opts=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    if [ "$1" = --servers ]; then
      servers=$2
      shift 2
    else
      opts+=("$1")
      shift
    fi
  done
  [ $# -eq 0 ] || shift
  rig_pc "$pc" "$host" "${opts[@]}"
  PC_PREFIX[$pc]=DL${#RIG_PCS[@]}Q
  PC_NAME[$pc]=PC${#RIG_PCS[@]}
  if [ -n "$servers" ]; then
    local urls="" srv
    for srv in $servers; do urls+="${urls:+,}$(rig_server_url "$srv")"; done
    pc_credentials "$pc" "${PC_NAME[$pc]}:change-me-${PC_NAME[$pc]}"
    set -- "STATION_SERVERS=$urls" "STATION_NAME=${PC_NAME[$pc]}" \
      "STATION_CREDENTIALS=$(pc_dir "$pc")/station.cred" "$@"
  fi
  on "$pc" prepare_previous_setup DL1ABC "4117 3" 001
  write_crlf "$(pc_dir "$pc")/MOLV.ini" DL1ABC "4117 3" 001 "0190100"
  echo "KEYED_TRACE = keyed.txt" >>"$(pc_dir "$pc")/kolvarn.cfg"
  local setting
  for setting in "$@"; do echo "${setting%%=*} = ${setting#*=}" >>"$(pc_dir "$pc")/kolvarn.cfg"; done
}

# rig_start PC: its shell and kolvarn, on the operating screen.
rig_start() {
  on "$1" start_shell
  on "$1" start_with_previous_setup DL1ABC
}

# rig_hub_station [NAME=value ...]: the station most cases run: a server on
# host hub and PCs a, b and c on hosts of their own, each started on its
# operating screen; the settings go into every PC's kolvarn.cfg.
rig_hub_station() {
  rig_host hub
  rig_station_server hub hub
  local pc
  for pc in a b c; do
    rig_host "$pc"
    rig_station_pc "$pc" "$pc" --servers hub -- "$@"
    rig_start "$pc"
  done
}

# The QSO lines of a PC's log as "CALL BAND MODE TIME SENT RCVD", sorted.
pc_qsos() {
  tr -d '\r' <"$(pc_dir "$1")/DL1ABC.log" |
    awk '/^[A-Z][A-Z][A-Z]\.[0-9][0-9]\.[0-9][0-9][0-9][0-9] / { print $5, $2, $3, $4, $7, $9 }' | sort
}

# The numbers a PC keyed, in order: the last word of each line of its trace
# that ends in digits (the exchange message "5NN #"), the trace of the PC it
# replaced (pc_fresh_folder) first.
pc_keyed_numbers() {
  local trace
  for trace in "$RIG_DIR/keyed-before-$1.txt" "$(pc_dir "$1")/keyed.txt"; do
    [ -f "$trace" ] && awk '$NF ~ /^[0-9]+$/ { print $NF }' "$trace"
  done
  return 0
}

# Lines in a PC's trace so far.
pc_trace_lines() {
  local trace="$(pc_dir "$1")/keyed.txt"
  if [ -f "$trace" ]; then wc -l <"$trace"; else echo 0; fi
}

# pc_qso PC CALL RCVD: one QSO as an operator works it: the call, F2 keys the
# exchange with the number, the received exchange, F12 logs; waits until it
# is in the PC's log.
pc_qso() {
  local pc=$1 call=$2 rcvd=$3 lines
  lines=$(pc_trace_lines "$pc")
  on "$pc" type_text "$call"
  on "$pc" keys F2
  # With no number to hand (shared numbers while the counter is out of
  # reach, the entry line showing dashes) F2 sends nothing: the operator
  # presses it again once the number is there.
  local deadline=$(($(now_ms) + 15000)) again=$(($(now_ms) + 3000)) size
  size=$(stat -c %s "$(pc_dir "$pc")/keyed.txt" 2>/dev/null || echo 0)
  until [ "$(pc_trace_lines "$pc")" -gt "$lines" ]; do
    [ "$(now_ms)" -lt $deadline ] || fail "$pc: the exchange for $call was not keyed"
    if [ "$(now_ms)" -ge $again ] && [ "$(stat -c %s "$(pc_dir "$pc")/keyed.txt" 2>/dev/null || echo 0)" = "$size" ]; then
      on "$pc" keys F2
      again=$(($(now_ms) + 3000))
    fi
    sleep 0.02
  done
  on "$pc" keys Space
  on "$pc" type_text "$rcvd"
  on "$pc" keys F12
  on "$pc" wait_file "$(pc_dir "$pc")/DL1ABC.log" "^[A-Z]{3}\.[0-9]{2}\.[0-9]{4} .* $call " 10
}

# pc_burst PC N [FIRST]: N QSOs, calls PREFIX1X, PREFIX2X, ... (the PC's own
# prefix: DL1Q for the first PC, DL2Q for the second...) from number FIRST
# (default 1) on, received numbers 001, 008, 015, ...
pc_burst() {
  local pc=$1 n=$2 first=${3:-1} i
  for ((i = first; i < first + n; i++)); do
    pc_qso "$pc" "${PC_PREFIX[$pc]}${i}X" "$(printf %03d $(((i - 1) * 7 % 999 + 1)))"
  done
}

# pc_kill_while_keying PC CALL: the call typed, F2, and kill -9 of the PC
# while its exchange goes out. Its trace's cut line is marked "(cut)": a
# number that did not go out whole is no number sent.
pc_kill_while_keying() {
  local pc=$1 call=$2 trace="$(pc_dir "$1")/keyed.txt" size=0 pid
  [ -f "$trace" ] && size=$(stat -c %s "$trace")
  pid=$(on "$pc" kolvarn_pid)
  on "$pc" type_text "$call"
  on "$pc" keys F2
  local deadline=$(($(now_ms) + 10000))
  until [ -f "$trace" ] && [ "$(stat -c %s "$trace")" -ge $((size + 5)) ]; do
    [ "$(now_ms)" -lt $deadline ] || fail "$pc: the exchange for $call was not keyed"
    sleep 0.005
  done
  kill -KILL "$pid"
  on "$pc" wait_exit 137 "$pc killed while keying"
  [ -z "$(tail -c 1 "$trace")" ] || echo " (cut)" >>"$trace"
}

# check_keyed_is_logged PC: every number the PC keyed whole is the number
# its QSO was logged with, in the same order (its own QSOs: those with its
# prefix, when its log holds the station's).
check_keyed_is_logged() {
  local pc=$1 keyed logged
  keyed=$(pc_keyed_numbers "$pc")
  logged=$(tr -d '\r' <"$(pc_dir "$pc")/DL1ABC.log" |
    awk -v p="${PC_PREFIX[$pc]}" '/^[A-Z][A-Z][A-Z]\.[0-9][0-9]\.[0-9][0-9][0-9][0-9] / && index($5, p) == 1 { print $7 }')
  expect_file_text "$logged" "$keyed" "$pc: the numbers logged against the numbers keyed"
}

# rig_converged COUNT PC...: waits (RIG_CONVERGE_S, default 20 s) until every
# PC's log holds the same COUNT QSOs; then none is there twice, and the
# Cabrillo export of the first PC's log has exactly their calls.
rig_converged() {
  local count=$1
  shift
  local first=$1 deadline=$(($(now_ms) + ${RIG_CONVERGE_S:-20} * 1000)) pc want same
  while :; do
    want=$(pc_qsos "$first")
    same=1
    [ "$(printf '%s\n' "$want" | grep -c .)" = "$count" ] || same=0
    for pc in "$@"; do [ "$(pc_qsos "$pc")" = "$want" ] || same=0; done
    [ $same = 0 ] || break
    if [ "$(now_ms)" -ge $deadline ]; then
      for pc in "$@"; do echo "$pc holds $(pc_qsos "$pc" | grep -c .) QSOs" >&2; done
      for pc in "$@"; do
        [ "$(pc_qsos "$pc")" = "$want" ] || expect_file_text "$(pc_qsos "$pc")" "$want" "$pc's QSOs against $first's"
      done
      fail "the PCs do not hold the same $count QSOs"
    fi
    sleep 0.2
  done
  expect_eq "$(printf '%s\n' "$want" | awk '{ print $1, $2, $3 }' | sort | uniq -d)" "" "QSOs logged twice"
  local exported
  exported=$("$EXPORT" cabrillo "$(pc_dir "$first")/DL1ABC.log" 2>/dev/null | awk '/^QSO:/ { print $9 }' | sort)
  expect_file_text "$exported" "$(printf '%s\n' "$want" | awk '{ print $1 }' | sort)" "the calls of the merged export"
}

# check_numbers_unique PC: no sent number is in the PC's log twice (under a
# rule of one sequence for the whole station).
check_numbers_unique() {
  expect_eq "$(pc_qsos "$1" | awk '{ print $5 }' | sort | uniq -d | tr '\n' ' ')" "" "$1: numbers sent twice"
}

# pc_fresh_folder PC: the PC replaced by one with an empty folder: its
# kolvarn.cfg, credentials and previous setup, no log, no journal. What the
# old PC keyed is kept aside, where pc_keyed_numbers still reads it.
pc_fresh_folder() {
  local pc=$1 dir
  dir=$(pc_dir "$pc")
  [ ! -f "$dir/keyed.txt" ] || cat "$dir/keyed.txt" >>"$RIG_DIR/keyed-before-$pc.txt"
  mkdir "$RIG_DIR/keep-$pc"
  cp -p "$dir/kolvarn.cfg" "$dir"/station.cred "$RIG_DIR/keep-$pc/" 2>/dev/null || true
  find "$dir" -mindepth 1 -delete
  on "$pc" copy_data
  mv "$RIG_DIR/keep-$pc"/* "$dir/"
  rmdir "$RIG_DIR/keep-$pc"
  on "$pc" prepare_previous_setup DL1ABC "4117 3" 001
  write_crlf "$dir/MOLV.ini" DL1ABC "4117 3" 001 "0190100"
}

# pc_quit PC: Alt+X and Y, as an operator ends a run.
pc_quit() {
  on "$1" keys M-x
  on "$1" wait_for "Do you really want to quit" 5
  on "$1" keys y
  on "$1" wait_exit 0 "$1 quit"
}

# pc_echo_ms PC: ms from a letter typed into the empty call field until the
# screen shows it (read through tmux, so a few ms are tmux's own); the
# letter is erased again.
pc_echo_ms() {
  local pc=$1 t0
  t0=$(now_ms)
  on "$pc" type_text Q
  on "$pc" within 3000 pc_shows_at 21 20 Q || fail "$pc: a key was not drawn within 3 s"
  echo $(($(now_ms) - t0))
  on "$pc" keys BSpace
  on "$pc" within 3000 pc_shows_at 21 20 " " || true
}

pc_shows_at() { [ "$(text_at "$1" "$2" "${#3}")" = "$3" ]; }

# check_station_numbers_unique PC...: no number went out twice in the station:
# the numbers of every PC's own QSOs, taken together, are all different.
check_station_numbers_unique() {
  local pc all=""
  for pc in "$@"; do
    all+=$(tr -d '\r' <"$(pc_dir "$pc")/DL1ABC.log" |
      awk -v p="${PC_PREFIX[$pc]}" '/^[A-Z][A-Z][A-Z]\.[0-9][0-9]\.[0-9][0-9][0-9][0-9] / && index($5, p) == 1 { print $7 }')
    all+=$'\n'
  done
  expect_eq "$(printf '%s' "$all" | grep . | sort | uniq -d | tr '\n' ' ')" "" "numbers sent twice in the station"
}

# The right-hand column of the screen (notices, checks) as one line, its
# rows joined by blanks: a notice wrapped over rows reads whole.
right_text() {
  screen 2>/dev/null | perl -CSD -ne 'chomp; next if $. < 2 || $. > 21; my $r = length($_) > 54 ? substr($_, 54) : ""; $r =~ s/^\s+|\s+$//g; push @r, $r if length $r; END { print join(" ", @r), "\n" }'
}

# wait_notice PC TEXT [timeout]: until the PC's right-hand column holds TEXT
# (an extended regular expression).
wait_notice() {
  local pc=$1 pattern=$2 timeout=${3:-15}
  local deadline=$(($(now_ms) + timeout * 1000))
  until on "$pc" right_text | grep -Eq -- "$pattern"; do
    [ "$(now_ms)" -lt $deadline ] || fail "$pc: timed out after ${timeout}s waiting for /$pattern/ (it reads: $(on "$pc" right_text))"
    sleep 0.05
  done
}
