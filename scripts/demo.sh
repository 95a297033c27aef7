#!/usr/bin/env bash
# The equaliser at work, with the built Linux bundle and command-line host: renders the built-in
# test signal dry and equalised into build/demo/ (with the spectra of both behind the measured
# response in docs/spectrum.png), plots the response of the same settings into
# docs/response.png (the curve also as build/demo/response.csv), and matches the dry render to
# the equalised one as a reference: the fitted settings as build/demo/match.vstpreset, the plot
# of target, fitted curve and both spectra as docs/match.png (the curves as build/demo/match.csv).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${KV_BUILD_DIR:-build/linux}
tool="$build/host/kvquill-host"
bundle="$build/KV_QUILL.vst3"
settings=(
  Gain_LF=4 Freq_LF=120
  Gain_MF1=-6 Freq_MF1=350 Q_MF1=1.5
  Gain_MF3=6 Freq_MF3=2500 Q_MF3=2
  Gain_MF4=-10 Freq_MF4=6500 Q_MF4=6
  Gain_HF=3 Freq_HF=12000
)

mkdir -p build/demo docs
"$tool" render --bundle "$bundle" --no-progress -o build/demo/test-signal.wav
"$tool" render --bundle "$bundle" --no-progress build/demo/test-signal.wav \
  -o build/demo/equalised.wav --spectrum docs/spectrum.png "${settings[@]}"
"$tool" response --bundle "$bundle" -o docs/response.png --csv build/demo/response.csv \
  --at 120,350,2500,6500,12000 "${settings[@]}"
"$tool" match --bundle "$bundle" --no-progress --reference build/demo/equalised.wav \
  build/demo/test-signal.wav -o build/demo/match.vstpreset --plot docs/match.png \
  --csv build/demo/match.csv
