#!/bin/sh
# Signs an update for the demo platform: writes FILE.sig, the raw 64-byte Ed25519
# signature of FILE, which the client checks against the skin's updatePublicKey.
#   tools/demo-platform/sign-update.sh KEY.pem FILE
# demo-update-key.pem next to this script is a test key for the local demo only.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 KEY.pem FILE" >&2
  exit 2
fi
key=$1
file=$2
[ -f "$key" ] || { echo "$0: no key file: $key" >&2; exit 1; }
[ -f "$file" ] || { echo "$0: no file to sign: $file" >&2; exit 1; }
openssl pkeyutl -sign -rawin -inkey "$key" -in "$file" -out "$file.sig"
echo "signed: $file.sig"
