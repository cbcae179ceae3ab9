#!/usr/bin/env bash
# Runs quillo in Bizerba mode with the channel probe of tools/host-demo as its application: the
# stand-in OPOS scale and printer (QUILLO_OPOS_SIM), the demo SMBIOS tables (QUILLO_SMBIOS_DIR)
# and a settings folder of its own. Prints the probe's replies, then reads the printed label's QR
# code back with zbarimg. Build first (scripts/build.sh); DEMO_DIR keeps the run's files.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR=${BUILD_DIR:-build}
demo=${DEMO_DIR:-$(mktemp -d /tmp/quillo-host-demo.XXXXXX)}
rm -rf "$demo/bin" "$demo/support"
mkdir -p "$demo/bin/data/assets" "$demo/support"

cp "$BUILD_DIR/bin/quillo" "$demo/bin/quillo"
cp "$BUILD_DIR/bin/libquillo-mfplay.so" "$demo/bin/"
cp "$BUILD_DIR/tools/host-demo/libhostdemo.so" "$demo/bin/data/libapp.so"
cp -r "$BUILD_DIR/bin/data/layouts" "$demo/bin/data/layouts"

# Bizerba mode on, as the settings page would have stored it.
cat > "$demo/support/host-registry.json" <<'JSON'
{ "Bizerba": { "type": "REG_DWORD", "data": 1 } }
JSON
# The scale weighs 750 g; every OPOS call goes to the journal.
cat > "$demo/opos-script.json" <<JSON
{ "weights": ["0.750"], "journal": "$demo/opos-journal.jsonl" }
JSON
rm -f "$demo/opos-journal.jsonl"

export QUILLO_APP_SUPPORT_DIR="$demo/support"
export QUILLO_OPOS_SIM="$demo/opos-script.json"
export QUILLO_SMBIOS_DIR="$root/tools/host-demo/smbios"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen:configfile=$root/tests/host/screen-1920x1080.json}

fields='{"73":"Pão de queijo","27":"15/12/26","25":"Peso Líq. (kg)","1":"0,750","10":"Tara (kg)","9":"0,040","21":"R$/kg","5":"55,90","7":"41,93","226":"Comanda nº 42"}'
"$demo/bin/quillo" \
  --call getBizerbaMode \
  --call scaleConnect \
  --call scaleSendPriceTara '{"price":55.9,"taraG":40,"perKg":true}' \
  --call scaleReadWeight \
  --call getHardwareId \
  --call labelGetLayout \
  --call printLabel "{\"fields\":$fields,\"qrField\":31,\"qrContent\":\"42\"}" \
  --call disconnect

label="$demo/support/label-spool/label-000001.png"
echo "label: $label"
if command -v zbarimg >/dev/null; then
  echo "QR read back: $(zbarimg --raw -q "$label")"
else
  echo "zbarimg missing: run scripts/install-deps.sh"
fi
echo "OPOS journal: $demo/opos-journal.jsonl ($(wc -l < "$demo/opos-journal.jsonl") calls)"
