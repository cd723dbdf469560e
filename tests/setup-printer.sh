#!/usr/bin/env bash
# Makes a cups-pdf queue the default printer, so receipt tests print through real CUPS.
# Idempotent; needs root (./dev test runs it as root). Works without systemd.
set -euo pipefail

QUEUE=Quillmere_PDF
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

[ -f "$PPD" ] || PPD=$(find /usr/share/ppd -name 'CUPS-PDF*.ppd' -print -quit 2>/dev/null || true)
if [ -z "$PPD" ] || [ ! -f "$PPD" ]; then
  echo "setup-printer: no cups-pdf PPD found (package printer-driver-cups-pdf)" >&2
  exit 1
fi

running() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }

if ! running; then
  as_root mkdir -p /run/cups
  as_root /usr/sbin/cupsd
  for _ in $(seq 1 50); do
    running && break
    sleep 0.1
  done
  running || { echo "setup-printer: cupsd did not start" >&2; exit 1; }
fi

if ! lpstat -p "$QUEUE" >/dev/null 2>&1; then
  # lpadmin warns that PPD drivers are deprecated; they still work in CUPS 2.4.
  as_root lpadmin -p "$QUEUE" -E -v cups-pdf:/ -P "$PPD" 2>/dev/null
fi
# The queue turns PDF into PostScript for cups-pdf. Ghostscript's conversion loses the text of
# the fonts Qt embeds (the PDF would show only shapes); cairo's keeps it readable by pdftotext.
as_root lpadmin -p "$QUEUE" -o pdftops-renderer-default=pdftocairo
as_root cupsenable "$QUEUE" 2>/dev/null || true
as_root cupsaccept "$QUEUE" 2>/dev/null || true
# The server's default, so a till started with another home (an installed one) finds it too.
as_root lpadmin -d "$QUEUE"
as_root lpoptions -d "$QUEUE" >/dev/null
echo "setup-printer: default printer $(lpstat -d | sed 's/.*: //')"
