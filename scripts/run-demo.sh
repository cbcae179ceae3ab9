#!/usr/bin/env bash
# Installs what is missing, builds, starts the store-server simulator with its demo store on
# 127.0.0.1:8081 and runs the terminal against it. The terminal's documents and preferences live
# in a demo folder (build/demo-home), never in the user's own folders.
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
# With no POS printer here, receipts land as text files in this folder.
mkdir -p "$demo/receipts"
export QUILLO_DOCUMENTS_DIR="$demo/documents" QUILLO_APP_SUPPORT_DIR="$demo/support"
export QUILLO_POS_SPOOL_DIR="$demo/receipts"

"$BUILD_DIR/bin/store-sim" --port "$PORT" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
# Without a display, fall back to a virtual one so the window still opens.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec_prefix=(xvfb-run -a)
else
  exec_prefix=()
fi
"${exec_prefix[@]}" "$BUILD_DIR/bin/quillo" "$@"
