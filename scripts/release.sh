#!/bin/bash
# Makes a release that installed copies of Kestrelux update themselves to: the archive Kestrelux-VERSION.zip
# (one folder Kestrelux.app at its top), its SHA-256 digest, its minisign signature Kestrelux-VERSION.zip.minisig
# and the release feed latest.json, all in the output folder. Publish the four files in one folder, at the
# address of the feed.
#
#   scripts/release.sh --version 1.4.2 --build 142 --key ~/secrets/kestrelux.key \
#       --public-key ~/secrets/kestrelux.pub --feed https://example.org/kestrelux/latest.json \
#       [--notes notes.md] [--minimum-qt 6.4] [--out dist]
#   scripts/release.sh --version 1.4.2 --build 142 --key ~/secrets/kestrelux.key \
#       --bundle prepared/Kestrelux.app [--feed …] [--notes notes.md] [--minimum-qt 6.4] [--out dist]
#
# The feed is where the released copy looks for the next release: a release without one would never update
# again, so it is required. With --bundle, it is the one the folder's Info.json names (--feed, when given too,
# must be the same).
# The secret key (made with `minisign -G`) never lives in this repository: the script refuses one inside it.
# Without --bundle, the script configures a Release build in build-release-VERSION with the version, the build,
# the feed and the public key, and installs it into the folder it packs; with --bundle it packs that folder.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
version= build= key= public_key= feed= notes= minimum_qt= out=dist bundle=

die() { echo "release.sh: $*" >&2; exit 2; }
usage() {
  echo "usage: release.sh --version VERSION --build BUILD --key SECRET-KEY (--public-key PUBLIC-KEY | --bundle FOLDER)" \
    "--feed FEED-ADDRESS [--notes FILE] [--minimum-qt VERSION] [--out FOLDER]" >&2
  die "$@"
}

while (($#)); do
  case $1 in
    --version) version=${2-}; shift 2 ;;
    --build) build=${2-}; shift 2 ;;
    --key) key=${2-}; shift 2 ;;
    --public-key) public_key=${2-}; shift 2 ;;
    --feed) feed=${2-}; shift 2 ;;
    --notes) notes=${2-}; shift 2 ;;
    --minimum-qt) minimum_qt=${2-}; shift 2 ;;
    --out) out=${2-}; shift 2 ;;
    --bundle) bundle=${2-}; shift 2 ;;
    *) die "unknown argument: $1" ;;
  esac
done
key=${key:-${KESTRELUX_SIGNING_KEY:-}}

[[ $version =~ ^[0-9A-Za-z][0-9A-Za-z.+~-]*$ ]] || die "--version: dotted numbers such as 1.4.2"
# The build names a folder on the users' machines: the updater accepts only these characters.
[[ $build =~ ^[A-Za-z0-9._-]{1,64}$ ]] || die "--build: letters, digits, '.', '_' and '-' (at most 64)"
[[ -n $key && -f $key ]] || die "--key (or KESTRELUX_SIGNING_KEY): the minisign secret key file"
key=$(realpath -- "$key")
case $key in "$repo"/*) die "the secret key must stay outside the repository" ;; esac
[[ -z $notes || -f $notes ]] || die "--notes: no such file: $notes"
if [[ -n $bundle ]]; then
  [[ -f $bundle/Info.json && -x $bundle/bin/kestrelux ]] || die "--bundle: not an install folder: $bundle"
  bundle_feed=$(sed -n 's/^ *"feed": *"\(.*\)",\{0,1\} *$/\1/p' -- "$bundle/Info.json")
  [[ -z $feed || $feed == "$bundle_feed" ]] || die "--feed: the folder's Info.json names another feed: $bundle_feed"
  feed=$bundle_feed
fi
[[ $feed =~ ^https?://[^[:space:]]+$ ]] || usage "--feed: the address of the release feed (https://…/latest.json)"
for tool in zip sha256sum minisign perl; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup installs it)"
done

mkdir -p -- "$out"
out=$(realpath -- "$out")
stage=$(mktemp -d)
trap 'rm -rf -- "$stage"' EXIT

if [[ -n $bundle ]]; then
  cp -a -- "$bundle" "$stage/Kestrelux.app"
else
  [[ -n $public_key && -f $public_key ]] || die "--public-key: the minisign public key file that matches --key"
  public_line=$(sed -n 2p -- "$public_key")
  build_dir="$repo/build-release-$version"
  cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTRELUX_VERSION="$version" -DKESTRELUX_BUILD="$build" \
    -DKESTRELUX_UPDATE_FEED_URL="$feed" -DKESTRELUX_UPDATE_PUBLIC_KEY="$public_line"
  cmake --build "$build_dir" --target kestrelux
  cmake --install "$build_dir" --prefix "$stage/Kestrelux.app" --strip
fi
# The pack's own record must say what the feed says, or the updater refuses it.
grep -q "\"build\": *\"$build\"" "$stage/Kestrelux.app/Info.json" \
  || die "the Info.json of the folder does not name build $build"

name="Kestrelux-$version.zip"
rm -f -- "$out/$name" "$out/$name.minisig"
(cd "$stage" && zip -q -r -y -X "$out/$name" Kestrelux.app)
digest=$(sha256sum -- "$out/$name" | cut -d' ' -f1)
size=$(stat -c %s -- "$out/$name")
echo "$digest  $name" > "$out/$name.sha256"
# The trusted comment is signed with the archive: the updater installs it only as this build.
minisign -S -s "$key" -m "$out/$name" -x "$out/$name.minisig" -t "kestrelux build=$build version=$version"

# The standard input as a JSON string, its final line ends dropped (as the shell drops them from a command's
# output). Perl (Debian's essential perl-base) escapes it in one pass: bash, a character at a time or by
# pattern replacement, takes minutes over long notes.
json_string() {
  perl -0777 -ne 's/\n+\z//; s/(["\\])/\\$1/g; s/\n/\\n/g; s/\r/\\r/g; s/\t/\\t/g;
    s/([\x00-\x1f])/sprintf("\\u%04x", ord($1))/ge; print "\"$_\""'
}

{
  printf '{\n'
  printf '  "version": %s,\n' "$(printf %s "$version" | json_string)"
  printf '  "build": %s,\n' "$(printf %s "$build" | json_string)"
  # Beside the feed: the address resolves against the feed's own.
  printf '  "url": %s,\n' "$(printf %s "$name" | json_string)"
  printf '  "sha256": "%s",\n' "$digest"
  printf '  "size": %s,\n' "$size"
  [[ -z $minimum_qt ]] || printf '  "minimumSystemVersion": %s,\n' "$(printf %s "$minimum_qt" | json_string)"
  [[ -z $notes ]] || printf '  "notes": %s,\n' "$(json_string < "$notes")"
  printf '  "publishedAt": "%s"\n' "$(date -u +%Y-%m-%dT%H:%M:%SZ)"
  printf '}\n'
} > "$out/latest.json"

echo "$out/$name"
echo "$out/$name.minisig"
echo "$out/$name.sha256"
echo "$out/latest.json"
