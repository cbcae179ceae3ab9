#!/usr/bin/env bash
# Installs what is missing, builds, starts the store-server simulator with its demo store on
# 127.0.0.1:8081 and a serial scale (scale-sim) on a pty, and runs the terminal against both. The
# terminal's documents and preferences live in a demo folder (build/demo-home), never in the
# user's own folders. Commands for the scale (see the README) go to build/demo-home/scale-sim.in;
# what it hears and answers is in build/demo-home/scale-sim.log. The NFC and fingerprint readers
# are fakes driven by build/bin/fake-devices (tap <uid>, finger <code>|unknown, nfc on|off,
# idbio on|off); a tag 04A1B2C3D4E5F6 is linked to the open comanda 12.
#
# BIZERBA=1 runs a Bizerba scale terminal instead: Bizerba mode, the customer screen and the demo
# clip stored in the host's settings, the stand-in OPOS scale weighing 0.350 kg and its label
# printer (labels in build/demo-home/support/label-spool, calls in build/demo-home/opos-journal.jsonl).
# The customer window opens on a monitor other than the primary one; without a display the run
# uses two virtual monitors (tests/host/screens-two.json) on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
PORT=${STORE_SIM_PORT:-8081}

demo=$(pwd)/$BUILD_DIR/demo-home
mkdir -p "$demo/documents" "$demo/support"
[ -f "$demo/documents/infoReg.json" ] ||
  printf '{"enderecoServer":"127.0.0.1:%s","banco":"T","cnpj":"12345678000190","balancaTipo":"S"}' "$PORT" > "$demo/documents/infoReg.json"
# The demo shows the service fee: the local options start with it on.
[ -f "$demo/documents/configs.json" ] ||
  printf '{"taxa":false,"usaTaxaServico":true,"identificaVendedor":false,"vendedorSempre":false,"lista":"1","sBio":false,"impAtiva":true,"bloqueDigit":false,"notShowKds":false,"loginCodBarras":false,"nfcAtivo":false}' > "$demo/documents/configs.json"
# The NFC listener runs in the demo.
configs="$demo/documents/configs.json"
if grep -q '"nfcAtivo":' "$configs"; then
  sed -i 's/"nfcAtivo":\(true\|false\)/"nfcAtivo":true/' "$configs"
else
  sed -i 's/^{/{"nfcAtivo":true,/' "$configs"
fi
# With no POS printer here, receipts land as text files in this folder.
mkdir -p "$demo/receipts"
export QUILLO_DOCUMENTS_DIR="$demo/documents" QUILLO_APP_SUPPORT_DIR="$demo/support"
export QUILLO_POS_SPOOL_DIR="$demo/receipts"
export QUILLO_VERSION_SERVICE_HOST="${QUILLO_VERSION_SERVICE_HOST:-127.0.0.1:8081}"
# Fake NFC and fingerprint readers on the local sockets quillo-demo-nfc and quillo-demo-bio.
export QUILLO_FAKE_DEVICES=quillo-demo

"$BUILD_DIR/bin/store-sim" --port "$PORT" &
sim=$!
scale=""
trap 'kill $sim $scale 2>/dev/null || true' EXIT

# The scale: a fifo held open here feeds its commands, its first line names its pty.
scale_in="$demo/scale-sim.in"
scale_log="$demo/scale-sim.log"
rm -f "$scale_in"
mkfifo "$scale_in"
exec 3<>"$scale_in"
"$BUILD_DIR/bin/scale-sim" --weight 0.350 --wobble 2 <&3 >"$scale_log" 2>&1 &
scale=$!
pty=""
for _ in $(seq 50); do
  pty=$(sed -n 's/^pty //p' "$scale_log" 2>/dev/null | head -n 1)
  [ -n "$pty" ] && break
  sleep 0.1
done
[ -n "$pty" ] || { echo "scale-sim did not start:" >&2; cat "$scale_log" >&2; exit 1; }
echo "scale-sim on $pty (commands: echo 'weight 0.500' > $scale_in)"
# libserialport lists no ptys: the scale settings offer this one by name.
export QUILLO_EXTRA_SERIAL_PORTS="$pty"
# The start-up connects the port saved in "ball.json"; "ballOn" puts the scale in use.
printf '{"ballSerial":"%s"}' "$pty" > "$demo/documents/ball.json"
prefs="$demo/support/preferences.json"
if [ ! -s "$prefs" ] || grep -qx '{}' "$prefs"; then
  printf '{"ballOn":true}' > "$prefs"
elif grep -q '"ballOn":' "$prefs"; then
  sed -i 's/"ballOn":\(true\|false\)/"ballOn":true/' "$prefs"
else
  sed -i 's/^{/{"ballOn":true,/' "$prefs"
fi
if [ "${BIZERBA:-0}" = 1 ]; then
  clip="$(pwd)/$BUILD_DIR/bin/data/videos/quillo-demo.mp4"
  cat > "$demo/support/host-registry.json" <<JSON
{ "Bizerba": { "type": "REG_DWORD", "data": 1 },
  "SecondScreen": { "type": "REG_DWORD", "data": 1 },
  "SecondScreenVideo": { "type": "REG_SZ", "data": "$clip" } }
JSON
  cat > "$demo/opos-script.json" <<JSON
{ "weights": ["0.350"], "journal": "$demo/opos-journal.jsonl" }
JSON
  export QUILLO_OPOS_SIM="$demo/opos-script.json"
  export QUILLO_SMBIOS_DIR="$(pwd)/tools/host-demo/smbios"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM="offscreen:configfile=$(pwd)/tests/host/screens-two.json"
  fi
fi

# A tag linked to comanda 12 in the terminal's own links, which is where a tap is looked up (the
# simulator's tag table has the same link). Links made at the linking station are kept.
grep -q '"nfc_comanda_mappings":' "$prefs" ||
  sed -i 's/^{/{"nfc_comanda_mappings":"{\\"04A1B2C3D4E5F6\\":\\"12\\"}",/' "$prefs"
echo "fake devices: $BUILD_DIR/bin/fake-devices --name quillo-demo tap 04A1B2C3D4E5F6 (comanda 12), finger 1, finger unknown, nfc off, idbio off"
# Without a display, fall back to a virtual one so the window still opens.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec_prefix=(xvfb-run -a)
else
  exec_prefix=()
fi
"${exec_prefix[@]}" "$BUILD_DIR/bin/quillo" "$@"
