#!/usr/bin/env bash
# Merge benchmark: 200 single-page PDFs, each with a ~100 KB JPEG picture and
# text in embedded fonts, merged by orvana-export and, side by side in the same
# run, by `qpdf --empty --pages`, `pdfunite` and `mutool merge`. Reports wall
# time (hyperfine) and peak resident memory (GNU time) as ratios to qpdf.
#
#   bench/pdf/run.sh [path/to/orvana-export]
#
# Needs ghostscript, imagemagick, qpdf, poppler-utils, mupdf-tools, hyperfine
# and GNU time (Debian package time). Work files go to $BENCH_DIR (default: a
# fresh temporary folder); the generated inputs are reused when present.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
tool=${1:-$root/build/release/src/pdf/orvana-export}
[ -x "$tool" ] || { echo "orvana-export not found at $tool (build it or pass its path)" >&2; exit 2; }
pages=${PAGES:-200}
runs=${RUNS:-10}
work=${BENCH_DIR:-$(mktemp -d /tmp/orvana-pdf-bench.XXXXXX)}
mkdir -p "$work/pages" "$work/out"

# Ten different pictures of about 100 KB; one Ghostscript run draws every page
# (text in DejaVu Sans and Times, both embedded), qpdf splits it into files.
width=${#pages}  # qpdf pads the page numbers of split files to this width
last=$(printf "page-%0${width}d" "$pages")
if [ ! -e "$work/pages/$last.pdf" ]; then
  for seed in $(seq 1 10); do
    convert -size 800x600 -seed "$seed" plasma:fractal -quality 88 "$work/picture-$seed.jpg"
  done
  {
    echo '%!PS'
    echo '/picture { /f exch def gsave 40 220 translate 480 360 scale /DeviceRGB setcolorspace'
    echo '  << /ImageType 1 /Width 800 /Height 600 /BitsPerComponent 8 /Decode [0 1 0 1 0 1]'
    echo '     /ImageMatrix [800 0 0 -600 0 600] /DataSource f (r) file /DCTDecode filter >> image grestore } def'
    echo "1 1 $pages {"
    echo '  /n exch def'
    echo '  /DejaVuSans findfont 28 scalefont setfont 40 760 moveto (Artboard ) show n 3 string cvs show'
    echo '  /Times-Roman findfont 14 scalefont setfont 40 700 moveto (Body text set in an embedded font, page by page.) show'
    echo "  ($work/picture-) n 10 mod 1 add 2 string cvs concatstrings (.jpg) concatstrings picture"
    echo '  showpage'
    echo '} for'
  } >"$work/pages.ps"
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dPDFSETTINGS=/prepress \
    --permit-file-read="$work/" -sOutputFile="$work/all.pdf" "$work/pages.ps"
  qpdf --split-pages "$work/all.pdf" "$work/pages/page-%d.pdf"
fi

mapfile -t guids < <(for i in $(seq 1 "$pages"); do printf "page-%0${width}d\n" "$i"; done)
files=("${guids[@]/#/$work/pages/}")
files=("${files[@]/%/.pdf}")
{
  printf '{"name":"bench","expath":"%s","path":"%s","list":[' "$work/out" "$work/pages"
  sep=''
  for guid in "${guids[@]}"; do printf '%s{"guid":"%s"}' "$sep" "$guid"; sep=,; done
  printf ']}\n'
} >"$work/request.json"

echo "inputs: $pages files, $(du -sk "$work/pages" | cut -f1) KB in total"

declare -A command=(
  [orvana-export]="$tool $work/request.json"
  [qpdf]="qpdf --empty --pages ${files[*]} -- $work/out/qpdf.pdf"
  [pdfunite]="pdfunite ${files[*]} $work/out/pdfunite.pdf"
  [mutool]="mutool merge -o $work/out/mutool.pdf ${files[*]}"
)
order=(orvana-export qpdf pdfunite mutool)

hyperfine --style basic --warmup 1 --runs "$runs" --prepare "rm -f $work/out/*" \
  --export-csv "$work/times.csv" \
  -n orvana-export "${command[orvana-export]}" -n qpdf "${command[qpdf]}" \
  -n pdfunite "${command[pdfunite]}" -n mutool "${command[mutool]}" >/dev/null

# Peak resident memory: the highest of three runs, all four tools interleaved.
declare -A peak
for round in 1 2 3; do
  for name in "${order[@]}"; do
    rm -f "$work/out/"*
    /usr/bin/time -f '%M' -o "$work/peak-kb" ${command[$name]} >/dev/null 2>&1
    kb=$(tail -1 "$work/peak-kb")
    if [ -z "${peak[$name]:-}" ] || [ "$kb" -gt "${peak[$name]}" ]; then peak[$name]=$kb; fi
  done
done

rm -f "$work/out/"*
$tool "$work/request.json" >/dev/null
merged=$(ls "$work/out/"bench_*.pdf)
qpdf --check "$merged" >/dev/null && echo "orvana-export output passes qpdf --check ($(pdfinfo "$merged" | awk '/^Pages:/ {print $2}') pages)"

# Ratios against qpdf, from hyperfine's CSV (seconds) and the peaks (KB).
awk -F, -v peaks="${peak[orvana-export]} ${peak[qpdf]} ${peak[pdfunite]} ${peak[mutool]}" '
  NR == 1 { next }
  { name[NR - 1] = $1; median[NR - 1] = $4; stddev[NR - 1] = $3 }
  END {
    split(peaks, kb, " ")
    printf "%-14s%12s%10s%8s%11s%8s\n", "tool", "wall median", "+- stddev", "x qpdf", "peak RSS", "x qpdf"
    for (i = 1; i <= 4; i++)
      printf "%-14s%10.0fms%8.0fms%8.2f%9.1fMB%8.2f\n", name[i], median[i] * 1000, stddev[i] * 1000,
             median[i] / median[2], kb[i] / 1024, kb[i] / kb[2]
  }' "$work/times.csv"
