#!/usr/bin/env bash
# Rebuilds every sound clip of the game in assets/audio/ (music, effects, spoken lines).
#
# Needs: espeak-ng (spoken lines) and sox with Ogg Vorbis support (everything else:
#        synthesis, sequencing, mixing, effects, encoding). Nothing else, no samples.
#
# The clips are committed, so the build never runs this script. Run it again after
# changing a sound:
#     scripts/make_audio.sh                 # every clip
#     scripts/make_audio.sh Coin GameLoop   # only the named clips
#
# The result is the same every time (sox runs with a fixed random seed for its noise
# generators, so the same sox gives byte-identical files); other sox/libvorbis versions
# may encode different bytes of the same sounds.
#
# Formats: effects and voices mono 22050 Hz, music stereo 44100 Hz, Ogg Vorbis quality 3.
# Levels: effects and voices peak at -3 dBFS, music at -6 dBFS.
set -euo pipefail

for tool in sox espeak-ng; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make_audio: $tool is required" >&2; exit 1; }
done
sox -h 2>/dev/null | grep -i 'AUDIO FILE FORMATS' | grep -qw ogg \
  || { echo "make_audio: this sox cannot write .ogg (install libsox-fmt-all or libsox-fmt-vorbis)" >&2; exit 1; }

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$ROOT/assets/audio
WORK=$(mktemp -d)
if [[ -n ${KEEP_WORK:-} ]]; then echo "make_audio: keeping work files in $WORK"; else trap 'rm -rf "$WORK"' EXIT; fi
mkdir -p "$OUT" "$WORK/cache"
CACHE=$WORK/cache

# sox with a fixed seed for noise and dither, quiet unless something goes wrong.
sx() { sox -R -V2 "$@"; }

SR=44100          # sample rate of the clip being built (set by each build_* function)
FX_SR=44100       # effects are made at 44100 Hz (less aliasing) and stored at 22050 Hz
MUSIC_SR=44100

# ---------------------------------------------------------------------------------
# Small helpers
# ---------------------------------------------------------------------------------

# semi NOTE: semitones from A4 (440 Hz) for a note name like C4, F#5, Bb3.
semi() {
  local l=${1:0:1} rest=${1:1} b acc=0
  case $l in
    C) b=0 ;; D) b=2 ;; E) b=4 ;; F) b=5 ;; G) b=7 ;; A) b=9 ;; B) b=11 ;;
    *) echo "make_audio: bad note '$1'" >&2; exit 1 ;;
  esac
  case $rest in
    \#*) acc=1; rest=${rest:1} ;;
    b*) acc=-1; rest=${rest:1} ;;
  esac
  echo $((b + acc + 12 * (rest - 4) - 9))
}

# silence OUT SAMPLES
silence() { sx -r "$SR" -c 1 -n "$1" trim 0 "${2}s"; }

# fit IN OUT SAMPLES: pad or cut a sound to an exact length, with a tiny fade at the cut.
fit() {
  local have; have=$(sox --i -s "$1")
  if ((have >= $3)); then
    sx "$1" "$2" trim 0 "${3}s" fade q 0 "${3}s" 48s
  else
    sx "$1" "$2" pad 0 "$(($3 - have))s" fade q 0 "${3}s" 48s
  fi
}

# mixv OUT VOL1 IN1 VOL2 IN2 ...: sum inputs with explicit volumes (no auto-scaling).
mixv() {
  local out=$1; shift
  local args=()
  while (($#)); do args+=(-v "$(awk "BEGIN{print $1 * ${MIX_SCALE:-1}}")" "$2"); shift 2; done
  if ((${#args[@]} == 3)); then sx "${args[@]}" "$out"; else sx -m "${args[@]}" "$out"; fi
}

# render_seq INSTRUMENT STEP OUT "TOKENS": sequence one instrument part.
# A token is NOTE[+NOTE...]:STEPS (a note or chord), NAME:STEPS (a drum hit) or -:STEPS
# (a rest); STEPS counts sixteenth notes of STEP samples. Every event is rendered to its
# exact length, so parts line up sample for sample; identical events are cached.
# SEQ_STEPS, when set, is the length every part must have (bars x 16).
render_seq() {
  local inst=$1 step=$2 out=$3 tokens=$4
  local files=() tok what n len key f total=0
  for tok in $tokens; do
    what=${tok%%:*}
    n=${tok##*:}
    total=$((total + n))
    len=$((n * step))
    key=${what//#/s}
    key=${key//+/_}
    f="$CACHE/${inst}_${key}_${len}.wav"
    if [[ ! -f $f ]]; then
      if [[ $what == - ]]; then silence "$f" "$len"; else "inst_$inst" "$what" "$len" "$f"; fi
    fi
    files+=("$f")
  done
  if [[ -n ${SEQ_STEPS:-} ]] && ((total != SEQ_STEPS)); then
    echo "make_audio: part $out has $total steps, expected $SEQ_STEPS" >&2
    exit 1
  fi
  sx "${files[@]}" "$out"
}

# chord_of INSTFN WHAT LEN OUT: render each note of "C4+E4+G4" with INSTFN and mix.
chord_of() {
  local fn=$1 what=$2 len=$3 out=$4 i=0 parts=() n notes
  IFS=+ read -r -a notes <<<"$what"
  if ((${#notes[@]} == 1)); then "$fn" "$what" "$len" "$out"; return; fi
  for n in "${notes[@]}"; do
    "$fn" "$n" "$len" "$out.$i.wav"
    parts+=(0.6 "$out.$i.wav")
    i=$((i + 1))
  done
  mixv "$out" "${parts[@]}"
  rm -f "$out".*.wav
}

# pan IN OUT LEFT RIGHT: mono part to a stereo part with the given channel gains.
pan() { sx "$1" "$2" remix "1v$3" "1v$4"; }

# loop_wrap IN OUT SAMPLES: fold everything after SAMPLES (reverb and echo tails) back
# onto the start, so the loop joins without a gap or a click.
loop_wrap() {
  local in=$1 out=$2 len=$3
  sx "$in" "$WORK/wrap_head.wav" trim 0 "${len}s"
  sx "$in" "$WORK/wrap_tail.wav" trim "${len}s"
  sx -m -v 1 "$WORK/wrap_head.wav" -v 1 "$WORK/wrap_tail.wav" "$out"
  rm -f "$WORK/wrap_head.wav" "$WORK/wrap_tail.wav"
}

# rms_db FILE / peak_db FILE: overall RMS and peak level in dBFS.
rms_db() { sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ {print $4}'; }
peak_db() { sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}'; }

# level IN OUT RMS_DB: scale a part to a given average (RMS) level.
level() { sx "$1" "$2" gain "$(awk "BEGIN{print $3 - ($(rms_db "$1"))}")"; }

# mix_stems OUT FILE:RMS_DB ...: bring each part to its level and sum them. The levels
# set the balance of the mix (sparse drums get lower numbers than their loudness suggests,
# since a long-term average undercounts short hits); everything sits 8 dB lower still, for
# headroom, and the sum is normalised when it is encoded.
mix_stems() {
  local out=$1 item i=0 parts=()
  shift
  for item in "$@"; do
    level "${item%:*}" "$out.$i.wav" "$(awk "BEGIN{print ${item##*:} - 8}")"
    parts+=(1 "$out.$i.wav")
    i=$((i + 1))
  done
  mixv "$out" "${parts[@]}"
  rm -f "$out".*.wav
}

# master_loop IN OUT SAMPLES: a peak limiter on the whole mix (it tames the drum transients
# so the music is not much quieter than the effects). The loop is limited twice over and
# the second pass kept, so the limiter is already settled at the join.
master_loop() {
  sx "$1" "$WORK/master_x2.wav" repeat 1
  sx "$WORK/master_x2.wav" "$WORK/master_c.wav" gain -n -3 \
    compand 0.0001,0.08 3:-60,-60,-18,-18,0,-12 0 -90 0.002
  sx "$WORK/master_c.wav" "$2" trim "${3}s" "${3}s"
  rm -f "$WORK/master_x2.wav" "$WORK/master_c.wav"
}

# encode IN NAME PEAK_DB [RATE]: normalise and write assets/audio/NAME.ogg (at RATE if
# given). Vorbis can overshoot the source's peak by a dB or so; while it does, encode
# again with the gain pulled back by the overshoot (a few tries at most).
encode() {
  local f="$OUT/$2.ogg" g=$3 got _ rate=()
  [[ -z ${4:-} ]] || rate=(rate -v "$4")
  for _ in 1 2 3 4; do
    sx "$1" -C 3 "$f" "${rate[@]}" gain -n "$g"
    got=$(peak_db "$f")
    awk "BEGIN{exit !($got > $3 + 0.25)}" || return 0
    g=$(awk "BEGIN{print $g - ($got - ($3)) - 0.1}")
  done
}

# ---------------------------------------------------------------------------------
# Drum kit (shared by the three pieces; every hit is made at the current SR)
# ---------------------------------------------------------------------------------

drum_hit() { # drum_hit NAME OUT: one full-length drum hit
  local name=$1 out=$2 t=$WORK/hit
  case $name in
    K) # kick: falling sine thump with a short click
      sx -r "$SR" -c 1 -n "$t.a.wav" synth 0.28 sine 140:42 fade q 0.002 0.28 0.24
      sx -r "$SR" -c 1 -n "$t.b.wav" synth 0.012 noise lowpass 4000 fade q 0 0.012 0.01
      mixv "$out" 0.75 "$t.a.wav" 0.2 "$t.b.wav" ;;
    k) # soft kick for the menu music
      sx -r "$SR" -c 1 -n "$out" synth 0.3 sine 110:45 gain -4 fade q 0.004 0.3 0.27 ;;
    S) # snare: noise body plus a short tone
      sx -r "$SR" -c 1 -n "$t.a.wav" synth 0.2 noise gain -6 highpass 900 lowpass 9000 fade l 0 0.2 0.19
      sx -r "$SR" -c 1 -n "$t.b.wav" synth 0.09 triangle 210:170 fade q 0 0.09 0.085
      mixv "$out" 0.55 "$t.a.wav" 0.5 "$t.b.wav" ;;
    s) # ghost snare (fills)
      drum_hit S "$WORK/ghost.wav"; sx "$WORK/ghost.wav" "$out" gain -8; rm -f "$WORK/ghost.wav" ;;
    P) # finger snap / rim for the menu music
      sx -r "$SR" -c 1 -n "$out" synth 0.07 noise gain -2 bandpass 2600 1.2q fade l 0 0.07 0.065 ;;
    H) # closed hat
      sx -r "$SR" -c 1 -n "$out" synth 0.05 noise gain -5 highpass 7500 fade l 0 0.05 0.048 ;;
    h) # soft closed hat
      sx -r "$SR" -c 1 -n "$out" synth 0.035 noise gain -11 highpass 8000 fade l 0 0.035 0.033 ;;
    O) # open hat
      sx -r "$SR" -c 1 -n "$out" synth 0.22 noise gain -8 highpass 7000 fade l 0 0.22 0.21 ;;
    X) # shaker: a short swell of filtered noise
      sx -r "$SR" -c 1 -n "$out" synth 0.07 noise gain -12 highpass 5000 lowpass 11000 fade q 0.025 0.07 0.045 ;;
    C) # crash cymbal
      sx -r "$SR" -c 1 -n "$out" synth 1.8 noise gain -9 highpass 4500 fade l 0 1.8 1.78 ;;
    T1 | T2 | T3) # toms, high to low
      local f
      case $name in T1) f=220:150 ;; T2) f=165:110 ;; T3) f=120:80 ;; esac
      sx -r "$SR" -c 1 -n "$t.a.wav" synth 0.35 sine "$f" fade q 0.002 0.35 0.32
      sx -r "$SR" -c 1 -n "$t.b.wav" synth 0.05 noise lowpass 2500 fade q 0 0.05 0.045
      mixv "$out" 0.8 "$t.a.wav" 0.15 "$t.b.wav" ;;
    B) # big low boom (boss theme)
      sx -r "$SR" -c 1 -n "$t.a.wav" synth 1.2 sine 75:32 fade q 0.003 1.2 1.15
      sx -r "$SR" -c 1 -n "$t.b.wav" synth 0.5 brownnoise lowpass 500 fade l 0 0.5 0.48
      mixv "$out" 0.6 "$t.a.wav" 0.35 "$t.b.wav" ;;
    *) echo "make_audio: unknown drum '$name'" >&2; exit 1 ;;
  esac
  rm -f "$t".*.wav
}

inst_drums() { # what = a drum name (or several joined with +)
  local what=$1 len=$2 out=$3 parts=() n i=0 vol=1 hits
  IFS=+ read -r -a hits <<<"$what"
  ((${#hits[@]} == 1)) || vol=0.7
  for n in "${hits[@]}"; do
    local full="$CACHE/hit_${SR}_$n.wav"
    [[ -f $full ]] || drum_hit "$n" "$full"
    fit "$full" "$out.$i.wav" "$len"
    parts+=("$vol" "$out.$i.wav")
    i=$((i + 1))
  done
  mixv "$out" "${parts[@]}"
  rm -f "$out".*.wav
}

# ---------------------------------------------------------------------------------
# GameLoop: driving run music. C major, 140 bpm, 12 bars (3 x 4), about 20.6 s.
# ---------------------------------------------------------------------------------

g_lead_note() { # bright 25% pulse doubled with a slightly detuned square, gated at 85%
  local s; s=$(semi "$1")
  local gate=$(($2 * 85 / 100))
  sx -r "$SR" -c 1 -n "$3" synth "${gate}s" square "%$s" 0 0 25 square mix "%$s.08" \
    gain -10 lowpass 3800 highpass 180 fade q 0.004 "${gate}s" 0.04 pad 0 "$(($2 - gate))s"
}
inst_glead() { chord_of g_lead_note "$@"; }

g_bass_note() { # punchy square bass with a sine sub, gated at 80%
  local s; s=$(semi "$1")
  local gate=$(($2 * 80 / 100))
  sx -r "$SR" -c 1 -n "$3" synth "${gate}s" square "%$s" 0 0 40 sine mix "%$s" \
    gain -6 lowpass 900 fade q 0.003 "${gate}s" 0.03 pad 0 "$(($2 - gate))s"
}
inst_gbass() { chord_of g_bass_note "$@"; }

g_stab_note() { # plucked off-beat chord stabs
  local s; s=$(semi "$1")
  sx -r "$SR" -c 1 -n "$3" synth "$2s" pluck "%$s" gain -8 lowpass 3200 fade q 0.002 "$2s" 0.05
}
inst_gstab() { chord_of g_stab_note "$@"; }

g_arp_note() { # soft triangle sparkle
  local s; s=$(semi "$1")
  sx -r "$SR" -c 1 -n "$3" synth "$2s" triangle "%$s" gain -12 fade l 0.002 "$2s" "$(($2 - 100))s"
}
inst_garp() { chord_of g_arp_note "$@"; }

build_GameLoop() {
  SR=$MUSIC_SR
  local step=4725 bars=12 len d=$WORK/game
  len=$((bars * 16 * step))
  SEQ_STEPS=$((bars * 16))
  mkdir -p "$d"

  # Chords: | C G Am F | C G Am F | F G Am G |
  local lead="
    E5:2 G5:2 C6:3 G5:1 A5:2 G5:2 E5:2 D5:2
    D5:2 G5:2 B5:3 A5:1 G5:4 -:2 D5:2
    E5:2 A5:2 C6:3 B5:1 A5:2 G5:2 E5:2 C5:2
    F5:4 E5:2 D5:2 C5:2 D5:2 E5:2 G5:2
    E5:2 G5:2 C6:3 G5:1 A5:2 G5:2 E5:2 G5:2
    D6:3 B5:1 G5:2 D5:2 G5:2 A5:2 B5:4
    C6:3 B5:1 A5:2 E5:2 A5:2 B5:2 C6:2 E6:2
    D6:4 C6:2 A5:2 F5:2 G5:2 A5:2 -:2
    A5:2 -:1 A5:1 A5:2 G5:2 A5:2 C6:2 -:2 A5:2
    B5:2 -:1 B5:1 B5:2 A5:2 B5:2 D6:2 -:2 B5:2
    C6:4 B5:2 A5:2 E5:4 A5:2 B5:2
    D6:4 C6:2 B5:2 A5:2 G5:2 F5:2 D5:2"

  local chords=(C G Am F C G Am F F G Am G)
  local bass="" stab="" arp="" c
  for c in "${chords[@]}"; do
    local r1 r2 f1 v a1 a2 a3
    case $c in
      C) r1=C2 r2=C3 f1=G2 v=C4+E4+G4 a1=C6 a2=E6 a3=G6 ;;
      G) r1=G2 r2=G3 f1=D3 v=B3+D4+G4 a1=B5 a2=D6 a3=G6 ;;
      Am) r1=A2 r2=A3 f1=E3 v=C4+E4+A4 a1=C6 a2=E6 a3=A6 ;;
      F) r1=F2 r2=F3 f1=C3 v=C4+F4+A4 a1=C6 a2=F6 a3=A6 ;;
    esac
    bass+=" $r1:2 $r2:2 $f1:2 $r2:2 $r1:2 $r2:2 $f1:2 $r2:2"
    stab+=" -:2 $v:2 -:2 $v:2 -:2 $v:2 -:2 $v:2"
    arp+=" $a1:1 $a2:1 $a3:1 $a2:1 $a1:1 $a2:1 $a3:1 $a2:1 $a1:1 $a2:1 $a3:1 $a2:1 $a1:1 $a2:1 $a3:1 $a2:1"
  done

  local kick="" snare="" hats="" cym="" b
  for ((b = 1; b <= bars; b++)); do
    kick+=" K:4 K:4 K:4 K:4"
    if ((b == 1 || b == 9)); then cym+=" C:16"; else cym+=" -:16"; fi
    if ((b == 12)); then
      snare+=" -:4 S:4 -:2 s:1 s:1 S:1 s:1 S:1 S:1"
      hats+=" H:2 h:1 h:1 H:2 h:1 h:1 H:2 O:2 -:4"
    elif ((b == 4 || b == 8)); then
      snare+=" -:4 S:4 -:4 S:2 s:1 s:1"
      hats+=" H:2 h:1 h:1 H:2 h:1 h:1 H:2 h:1 h:1 H:2 O:2"
    else
      snare+=" -:4 S:4 -:4 S:4"
      hats+=" H:2 h:1 h:1 H:2 h:1 h:1 H:2 h:1 h:1 H:2 h:1 h:1"
    fi
  done

  render_seq glead "$step" "$d/lead.wav" "$lead"
  render_seq gbass "$step" "$d/bass.wav" "$bass"
  render_seq gstab "$step" "$d/stab.wav" "$stab"
  render_seq garp "$step" "$d/arp.wav" "$arp"
  render_seq drums "$step" "$d/kick.wav" "$kick"
  render_seq drums "$step" "$d/snare.wav" "$snare"
  render_seq drums "$step" "$d/hats.wav" "$hats"
  render_seq drums "$step" "$d/cym.wav" "$cym"

  pan "$d/lead.wav" "$d/lead_s.wav" 0.95 0.85
  pan "$d/bass.wav" "$d/bass_s.wav" 1 1
  pan "$d/stab.wav" "$d/stab_s.wav" 0.55 0.95
  pan "$d/arp.wav" "$d/arp_s.wav" 0.9 0.35
  pan "$d/kick.wav" "$d/kick_s.wav" 1 1
  pan "$d/snare.wav" "$d/snare_s.wav" 0.95 0.9
  pan "$d/hats.wav" "$d/hats_s.wav" 0.7 1
  pan "$d/cym.wav" "$d/cym_s.wav" 1 0.8

  # Dotted-eighth echo on the lead, and a little room on lead, stabs, arp and snare.
  sx "$d/lead_s.wav" "$d/lead_e.wav" pad 0 3 echo 0.8 0.6 321.43 0.3 642.86 0.12
  mix_stems "$d/send.wav" "$d/lead_s.wav:-24" "$d/stab_s.wav:-27" "$d/arp_s.wav:-30" "$d/snare_s.wav:-30"
  sx "$d/send.wav" "$d/wet.wav" pad 0 3 reverb -w 45 50 70 100 8
  mix_stems "$d/mix.wav" "$d/lead_e.wav:-24" "$d/bass_s.wav:-27" "$d/stab_s.wav:-31" \
    "$d/arp_s.wav:-38" "$d/kick_s.wav:-25" "$d/snare_s.wav:-30" "$d/hats_s.wav:-35" \
    "$d/cym_s.wav:-40" "$d/wet.wav:-33"
  loop_wrap "$d/mix.wav" "$d/wrapped.wav" "$len"
  master_loop "$d/wrapped.wav" "$d/loop.wav" "$len"
  encode "$d/loop.wav" GameLoop -6
}

# ---------------------------------------------------------------------------------
# IntroLoop: relaxed menu music. C major, 98 bpm, 8 bars, about 19.6 s.
# ---------------------------------------------------------------------------------

i_pad_note() { # warm triangle + sine pad with slow swell
  local s; s=$(semi "$1")
  sx -r "$SR" -c 1 -n "$3" synth "$2s" triangle "%$s" sine mix "%$s.06" gain -10 lowpass 2200 \
    fade h 0.12 "$2s" 0.2
}
inst_ipad() { chord_of i_pad_note "$@"; }

i_bell_note() { # marimba-like bell: fundamental plus a fast-fading high partial
  local s; s=$(semi "$1")
  sx -r "$SR" -c 1 -n "$3.a.wav" synth 0.9 sine "%$s" fade l 0.002 0.9 0.88
  sx -r "$SR" -c 1 -n "$3.b.wav" synth 0.25 sine "%$((s + 24))" fade l 0.001 0.25 0.24
  mixv "$3.c.wav" 0.7 "$3.a.wav" 0.18 "$3.b.wav"
  fit "$3.c.wav" "$3" "$2"
  rm -f "$3".?.wav
}
inst_ibell() { chord_of i_bell_note "$@"; }

i_pluck_note() { # soft guitar-like arpeggio
  local s; s=$(semi "$1")
  sx -r "$SR" -c 1 -n "$3" synth "$2s" pluck "%$s" gain -9 lowpass 2400 fade q 0.002 "$2s" 0.06
}
inst_ipluck() { chord_of i_pluck_note "$@"; }

i_bass_note() { # round sine/triangle bass, gated at 90%
  local s; s=$(semi "$1")
  local gate=$(($2 * 90 / 100))
  sx -r "$SR" -c 1 -n "$3" synth "${gate}s" sine "%$s" triangle mix "%$s" gain -4 lowpass 700 \
    fade q 0.01 "${gate}s" 0.08 pad 0 "$(($2 - gate))s"
}
inst_ibass() { chord_of i_bass_note "$@"; }

build_IntroLoop() {
  SR=$MUSIC_SR
  local step=6750 bars=8 len d=$WORK/intro
  len=$((bars * 16 * step))
  SEQ_STEPS=$((bars * 16))
  mkdir -p "$d"

  # Chords: | Cmaj7 | Am7 | Dm7 | G7sus G7 | Cmaj7 | Am7 | Fmaj7 | G |
  local pad="
    C4+E4+G4+B4:16 C4+E4+G4+A4:16 C4+D4+F4+A4:16 C4+D4+F4+G4:8 B3+D4+F4+G4:8
    C4+E4+G4+B4:16 C4+E4+G4+A4:16 C4+E4+F4+A4:16 B3+D4+G4:16"
  local pluck="
    C4:2 G4:2 B4:2 E5:2 G4:2 B4:2 E5:2 G4:2
    A3:2 E4:2 G4:2 C5:2 E4:2 G4:2 C5:2 E4:2
    D4:2 A4:2 C5:2 F5:2 A4:2 C5:2 F5:2 A4:2
    G3:2 D4:2 F4:2 C5:2 G3:2 D4:2 F4:2 B4:2
    C4:2 G4:2 B4:2 E5:2 G4:2 B4:2 E5:2 G4:2
    A3:2 E4:2 G4:2 C5:2 E4:2 G4:2 C5:2 E4:2
    F3:2 C4:2 E4:2 A4:2 C4:2 E4:2 A4:2 C4:2
    G3:2 D4:2 G4:2 B4:2 D4:2 G4:2 B4:2 D5:2"
  local bell="
    -:2 E5:2 G5:2 A5:2 G5:6 E5:2
    -:2 C5:2 E5:2 G5:2 A5:4 G5:2 E5:2
    -:2 F5:2 A5:2 C6:2 A5:6 F5:2
    G5:4 F5:2 D5:2 B4:4 D5:4
    -:2 E5:2 G5:2 A5:2 C6:4 B5:2 G5:2
    A5:6 G5:2 E5:4 C5:4
    -:2 A5:2 C6:2 E6:2 D6:4 C6:2 A5:2
    B5:6 A5:2 G5:4 D5:4"
  local bass="
    C2:6 C2:2 G2:6 B2:2
    A2:6 A2:2 E2:6 G2:2
    D2:6 D2:2 A2:4 F2:4
    G2:6 G2:2 D2:4 B1:4
    C2:6 C2:2 G2:6 B2:2
    A2:6 A2:2 E2:6 G2:2
    F2:6 F2:2 C3:6 A2:2
    G2:6 G2:2 D2:2 E2:2 F2:2 B1:2"
  local kick="" snap="" shaker="" b
  for ((b = 1; b <= bars; b++)); do
    kick+=" k:10 k:6"
    snap+=" -:4 P:8 P:4"
    shaker+=" X:2 X:2 X:2 X:2 X:2 X:2 X:2 X:2"
  done

  render_seq ipad "$step" "$d/pad.wav" "$pad"
  render_seq ipluck "$step" "$d/pluck.wav" "$pluck"
  render_seq ibell "$step" "$d/bell.wav" "$bell"
  render_seq ibass "$step" "$d/bass.wav" "$bass"
  render_seq drums "$step" "$d/kick.wav" "$kick"
  render_seq drums "$step" "$d/snap.wav" "$snap"
  render_seq drums "$step" "$d/shaker.wav" "$shaker"

  pan "$d/pad.wav" "$d/pad_s.wav" 0.8 0.8
  pan "$d/pluck.wav" "$d/pluck_s.wav" 0.45 0.95
  pan "$d/bell.wav" "$d/bell_s.wav" 0.95 0.7
  pan "$d/bass.wav" "$d/bass_s.wav" 1 1
  pan "$d/kick.wav" "$d/kick_s.wav" 1 1
  pan "$d/snap.wav" "$d/snap_s.wav" 0.8 1
  pan "$d/shaker.wav" "$d/shaker_s.wav" 1 0.5

  mix_stems "$d/send.wav" "$d/pad_s.wav:-28" "$d/pluck_s.wav:-28" "$d/bell_s.wav:-24" "$d/snap_s.wav:-38"
  sx "$d/send.wav" "$d/wet.wav" pad 0 4 reverb -w 70 40 90 100 15
  sx "$d/bell_s.wav" "$d/bell_e.wav" pad 0 4 echo 0.8 0.7 459.18 0.22
  mix_stems "$d/mix.wav" "$d/bell_e.wav:-24" "$d/pad_s.wav:-28" "$d/pluck_s.wav:-30" \
    "$d/bass_s.wav:-27" "$d/kick_s.wav:-31" "$d/snap_s.wav:-38" "$d/shaker_s.wav:-39" \
    "$d/wet.wav:-30"
  loop_wrap "$d/mix.wav" "$d/wrapped.wav" "$len"
  master_loop "$d/wrapped.wav" "$d/loop.wav" "$len"
  encode "$d/loop.wav" IntroLoop -6
}

# ---------------------------------------------------------------------------------
# AMNA_SAMNA: the boss theme. A harmonic minor, 126 bpm, 8 bars, about 15.2 s.
# ---------------------------------------------------------------------------------

a_bass_note() { # gritty sawtooth ostinato, gated at 75%
  local s; s=$(semi "$1")
  local gate=$(($2 * 75 / 100))
  sx -r "$SR" -c 1 -n "$3" synth "${gate}s" sawtooth "%$s" square mix "%$((s - 12))" \
    gain -12 lowpass 650 overdrive 6 fade q 0.002 "${gate}s" 0.02 pad 0 "$(($2 - gate))s"
}
inst_abass() { chord_of a_bass_note "$@"; }

a_lead_note() { # brassy sawtooth with the octave below, slow attack
  local s; s=$(semi "$1")
  local gate=$(($2 * 92 / 100))
  sx -r "$SR" -c 1 -n "$3" synth "${gate}s" sawtooth "%$s" sawtooth mix "%$((s - 12)).1" \
    gain -10 lowpass 1700 lowpass 2600 fade h 0.025 "${gate}s" 0.07 pad 0 "$(($2 - gate))s"
}
inst_alead() { chord_of a_lead_note "$@"; }

a_pad_note() { # dark choir-like pad: detuned sawtooths, heavily filtered
  local s; s=$(semi "$1")
  sx -r "$SR" -c 1 -n "$3" synth "$2s" sawtooth "%$s.1" sawtooth mix "%$((s - 1)).9" \
    gain -8 lowpass 900 lowpass 1200 fade h 0.3 "$2s" 0.3
}
inst_apad() { chord_of a_pad_note "$@"; }

a_bell_note() { # cold high bell for the answers
  local s; s=$(semi "$1")
  sx -r "$SR" -c 1 -n "$3.a.wav" synth 1.2 sine "%$s" sine mix "%$((s + 19)).1" fade l 0.002 1.2 1.18
  fit "$3.a.wav" "$3" "$2"
  rm -f "$3".a.wav
}
inst_abell() { chord_of a_bell_note "$@"; }

build_AMNA_SAMNA() {
  SR=$MUSIC_SR
  local step=5250 bars=8 len d=$WORK/boss
  len=$((bars * 16 * step))
  SEQ_STEPS=$((bars * 16))
  mkdir -p "$d"

  # Chords: | Am | Am | F | E | Am | Am | Bb | E |
  local chords=(Am Am F E Am Am Bb E)
  local lead="
    A4:2 -:2 A4:2 C5:2 E5:6 D5:2
    C5:2 B4:2 A4:2 B4:2 G#4:8
    F4:2 -:2 F4:2 A4:2 C5:6 D5:2
    E5:4 D5:2 C5:2 B4:8
    A4:2 -:2 A4:2 C5:2 E5:6 F5:2
    E5:2 D5:2 C5:2 D5:2 E5:8
    F5:4 D5:2 Bb4:2 D5:4 F5:4
    E5:4 G#4:2 B4:2 E5:2 D5:2 C5:2 B4:2"
  local bell="
    -:16 -:8 E6:4 B5:4 -:16 -:8 G#6:4 E6:4
    -:16 -:8 E6:4 C6:4 -:16 -:8 B6:4 G#6:4"
  local bass="" pad="" c
  for c in "${chords[@]}"; do
    local r o v
    case $c in
      Am) r=A2 o=A3 v=A3+C4+E4 ;;
      F) r=F2 o=F3 v=A3+C4+F4 ;;
      E) r=E2 o=E3 v=G#3+B3+E4 ;;
      Bb) r=Bb2 o=Bb3 v=Bb3+D4+F4 ;;
    esac
    bass+=" $r:1 $r:1 $o:1 $r:1 $r:1 $o:1 $r:1 $r:1 $o:1 $r:1 $r:1 $o:1 $r:1 $o:1 $r:1 $o:1"
    pad+=" $v:16"
  done
  local kick="" snare="" hats="" toms="" boom="" b
  for ((b = 1; b <= bars; b++)); do
    hats+=" H:2 H:2 H:2 H:2 H:2 H:2 H:2 H:2"
    if ((b == 8)); then
      kick+=" K:4 K:4 K:2 K:2 K:2 K:2"
      snare+=" -:4 S:4 -:8"
      toms+=" -:8 T1:1 T1:1 T2:2 T2:1 T3:1 T3:2"
    else
      kick+=" K:4 K:4 K:3 K:1 K:4"
      snare+=" -:4 S:4 -:4 S:4"
      toms+=" -:16"
    fi
    if ((b == 1 || b == 5)); then boom+=" B:16"; else boom+=" -:16"; fi
  done

  render_seq alead "$step" "$d/lead.wav" "$lead"
  render_seq abell "$step" "$d/bell.wav" "$bell"
  render_seq abass "$step" "$d/bass.wav" "$bass"
  render_seq apad "$step" "$d/pad.wav" "$pad"
  render_seq drums "$step" "$d/kick.wav" "$kick"
  render_seq drums "$step" "$d/snare.wav" "$snare"
  render_seq drums "$step" "$d/hats.wav" "$hats"
  render_seq drums "$step" "$d/toms.wav" "$toms"
  render_seq drums "$step" "$d/boom.wav" "$boom"

  pan "$d/lead.wav" "$d/lead_s.wav" 0.9 0.9
  pan "$d/bell.wav" "$d/bell_s.wav" 0.5 1
  pan "$d/bass.wav" "$d/bass_s.wav" 1 1
  pan "$d/pad.wav" "$d/pad_s.wav" 0.85 0.85
  pan "$d/kick.wav" "$d/kick_s.wav" 1 1
  pan "$d/snare.wav" "$d/snare_s.wav" 0.9 0.95
  pan "$d/hats.wav" "$d/hats_s.wav" 1 0.65
  pan "$d/toms.wav" "$d/toms_s.wav" 0.7 1
  pan "$d/boom.wav" "$d/boom_s.wav" 1 1

  mix_stems "$d/send.wav" "$d/lead_s.wav:-26" "$d/pad_s.wav:-28" "$d/bell_s.wav:-28" \
    "$d/snare_s.wav:-32" "$d/boom_s.wav:-30" "$d/toms_s.wav:-32"
  sx "$d/send.wav" "$d/wet.wav" pad 0 4 reverb -w 75 60 100 100 20
  mix_stems "$d/mix.wav" "$d/lead_s.wav:-24" "$d/bass_s.wav:-26" "$d/pad_s.wav:-29" \
    "$d/bell_s.wav:-31" "$d/kick_s.wav:-26" "$d/snare_s.wav:-30" "$d/hats_s.wav:-36" \
    "$d/toms_s.wav:-33" "$d/boom_s.wav:-30" "$d/wet.wav:-30"
  loop_wrap "$d/mix.wav" "$d/wrapped.wav" "$len"
  master_loop "$d/wrapped.wav" "$d/loop.wav" "$len"
  encode "$d/loop.wav" AMNA_SAMNA -6
}

# ---------------------------------------------------------------------------------
# VillainIntro: the short dramatic sting under the villain's entrance on the Play button.
# ---------------------------------------------------------------------------------

build_VillainIntro() {
  SR=$MUSIC_SR
  local d=$WORK/vintro
  mkdir -p "$d"
  local full="$CACHE/hit_${SR}_B.wav"
  [[ -f $full ]] || drum_hit B "$full"
  # Low boom, a swelling dark chord with tremolo, and a rising cluster into a final hit.
  sx "$full" "$d/boom1.wav" pad 0 4.3
  sx "$full" "$d/boom2.wav" pad 3.4 0.9
  sx -r "$SR" -c 1 -n "$d/c1.wav" synth 4.0 sawtooth %-24 sawtooth mix %-21.1 lowpass 900 \
    tremolo 7 60 fade h 0.6 4.0 1.2 pad 0.1 1.6
  sx -r "$SR" -c 1 -n "$d/c2.wav" synth 4.0 sawtooth %-17 sawtooth mix %-12.1 lowpass 1200 \
    tremolo 7 60 fade h 1.2 4.0 1.2 pad 0.1 1.6
  sx -r "$SR" -c 1 -n "$d/rise.wav" synth 3.2 sawtooth %-12:%0 sawtooth mix %-9:%3 lowpass 1800 \
    fade h 2.8 3.2 0.25 pad 0.3 2.2
  sx -r "$SR" -c 1 -n "$d/stab.wav" synth 1.6 sawtooth %-12 sawtooth mix %-9 lowpass 2000 \
    fade q 0.01 1.6 1.4 pad 3.5 0.6
  MIX_SCALE=0.5 mixv "$d/dry.wav" 0.8 "$d/boom1.wav" 0.8 "$d/boom2.wav" 0.25 "$d/c1.wav" 0.2 "$d/c2.wav" \
    0.15 "$d/rise.wav" 0.3 "$d/stab.wav"
  sx "$d/dry.wav" -c 2 "$d/st.wav" remix 1v1 1v1
  sx "$d/st.wav" "$d/wet.wav" reverb -w 80 50 100 100 20
  MIX_SCALE=0.5 mixv "$d/mix.wav" 1 "$d/st.wav" 0.5 "$d/wet.wav"
  sx "$d/mix.wav" "$d/out.wav" fade q 0 -0 0.8
  encode "$d/out.wav" VillainIntro -6
}

# ---------------------------------------------------------------------------------
# Effects (mono, 22050 Hz, peak -3 dB)
# ---------------------------------------------------------------------------------

tone() { # tone OUT SECONDS WAVE FREQ GAIN_DB DECAY_SECONDS [more sox effects...]
  local out=$1 sec=$2 wave=$3 f=$4 g=$5 dec=$6; shift 6
  sx -r "$SR" -c 1 -n "$out" synth "$sec" "$wave" "$f" gain "$g" "$@" fade l 0.002 "$sec" "$dec"
}

# seq_tones OUT WAVE GAIN_DB NOTE:SECONDS ... : a quick melodic figure, each note decaying.
seq_tones() {
  local out=$1 wave=$2 g=$3; shift 3
  local files=() tok n sec i=0
  for tok in "$@"; do
    n=${tok%%:*}; sec=${tok##*:}
    if [[ $n == - ]]; then
      sx -r "$SR" -c 1 -n "$out.$i.wav" trim 0 "$sec"
    else
      sx -r "$SR" -c 1 -n "$out.$i.wav" synth "$sec" "$wave" "%$(semi "$n")" sine mix "%$(semi "$n")" \
        gain "$g" fade q 0.002 "$sec" "$(awk "BEGIN{print $sec*0.7}")"
    fi
    files+=("$out.$i.wav")
    i=$((i + 1))
  done
  sx "${files[@]}" "$out"
  rm -f "$out".*.wav
}

fx_out() { # fx_out IN NAME: trim trailing silence a little, fade the very end, encode at -3 dB
  sx "$1" "$WORK/fx_trim.wav" reverse silence 1 0.005 -60d reverse
  sx "$WORK/fx_trim.wav" "$WORK/fx_final.wav" fade q 0.001 -0 0.01
  encode "$WORK/fx_final.wav" "$2" -3 22050
  rm -f "$WORK/fx_trim.wav" "$WORK/fx_final.wav"
}

build_ButtonPress() { # soft rounded pop
  SR=$FX_SR
  local d=$WORK/bp; mkdir -p "$d"
  sx -r "$SR" -c 1 -n "$d/a.wav" synth 0.07 sine 520:1150 gain -6 fade q 0.002 0.07 0.06
  sx -r "$SR" -c 1 -n "$d/b.wav" synth 0.004 noise gain -3 lowpass 5000 fade q 0 0.004 0.003
  MIX_SCALE=0.5 mixv "$d/m.wav" 0.9 "$d/a.wav" 0.2 "$d/b.wav"
  sx "$d/m.wav" "$d/o.wav" lowpass 6000 pad 0 0.03 gain -3 reverb 15 50 20
  fx_out "$d/o.wav" ButtonPress
}

build_ButtonInvalid() { # low double buzz
  SR=$FX_SR
  local d=$WORK/bi; mkdir -p "$d"
  sx -r "$SR" -c 1 -n "$d/a.wav" synth 0.13 square 98 sawtooth mix 104 gain -6 lowpass 1400 \
    fade q 0.005 0.13 0.03 fade l 0 0.13 0.12
  sx -r "$SR" -c 1 -n "$d/g.wav" trim 0 0.05
  sx "$d/a.wav" "$d/g.wav" "$d/a.wav" "$d/o.wav"
  fx_out "$d/o.wav" ButtonInvalid
}

build_Pause() { # gentle two-note falling chime
  SR=$FX_SR
  local d=$WORK/pa; mkdir -p "$d"
  seq_tones "$d/a.wav" triangle -6 G5:0.11 C5:0.34
  sx "$d/a.wav" "$d/o.wav" lowpass 5000 pad 0 0.2 gain -3 reverb 35 50 40
  fx_out "$d/o.wav" Pause
}

build_Explosion() { # crack, body, rumble and thump
  SR=$FX_SR
  local d=$WORK/ex; mkdir -p "$d"
  sx -r "$SR" -c 1 -n "$d/crack.wav" synth 0.25 noise gain -6 highpass 900 fade l 0 0.25 0.24
  sx -r "$SR" -c 1 -n "$d/body.wav" synth 1.5 noise gain -6 lowpass 1400 lowpass 1400 fade l 0.005 1.5 1.49
  sx -r "$SR" -c 1 -n "$d/rumble.wav" synth 2.2 brownnoise gain -6 lowpass 220 lowpass 220 \
    fade l 0.02 2.2 2.1
  sx -r "$SR" -c 1 -n "$d/thump.wav" synth 1.0 sine 90:28 gain -6 fade q 0.002 1.0 0.95
  MIX_SCALE=0.5 mixv "$d/m.wav" 0.5 "$d/crack.wav" 0.55 "$d/body.wav" 0.7 "$d/rumble.wav" 1 "$d/thump.wav"
  sx "$d/m.wav" "$d/o.wav" overdrive 8 pad 0 0.3 gain -3 reverb 40 60 60
  fx_out "$d/o.wav" Explosion
}

build_jump() { # build_jump NAME FROM:TO WAVE: springy upward swoosh
  SR=$FX_SR
  local d=$WORK/jp_$1; mkdir -p "$d"
  sx -r "$SR" -c 1 -n "$d/a.wav" synth 0.2 "$3" "$2" gain -6 lowpass 3500 fade q 0.005 0.2 0.12
  sx -r "$SR" -c 1 -n "$d/b.wav" synth 0.26 noise gain -6 bandpass 2200 0.8q fade h 0.08 0.26 0.18
  MIX_SCALE=0.5 mixv "$d/m.wav" 0.7 "$d/a.wav" 0.3 "$d/b.wav"
  sx "$d/m.wav" "$d/o.wav" pad 0 0.05 gain -3 reverb 15 50 30
  fx_out "$d/o.wav" "$1"
}
build_Jump1() { build_jump Jump1 280:820 sine; }
build_Jump2() { build_jump Jump2 360:1080 triangle; }

build_Coin() { # bright two-note chime (B5 then E6)
  SR=$FX_SR
  local d=$WORK/co; mkdir -p "$d"
  seq_tones "$d/a.wav" "square" -8 B5:0.075 E6:0.38
  sx "$d/a.wav" "$d/o.wav" lowpass 7000 pad 0 0.1 gain -3 reverb 20 50 30
  fx_out "$d/o.wav" Coin
}

build_CoinBag() { # a shower of coin chimes
  SR=$FX_SR
  local d=$WORK/cb; mkdir -p "$d"
  seq_tones "$d/a.wav" "square" -8 E6:0.05 G6:0.05 B5:0.05 E6:0.05 G6:0.05 B6:0.05 E7:0.4
  sx "$d/a.wav" "$d/o.wav" lowpass 7500 pad 0 0.2 gain -3 reverb 35 50 50
  fx_out "$d/o.wav" CoinBag
}

build_PowerUp() { # rising major arpeggio
  SR=$FX_SR
  local d=$WORK/pu; mkdir -p "$d"
  seq_tones "$d/a.wav" "square" -9 C5:0.055 E5:0.055 G5:0.055 C6:0.055 E6:0.055 G6:0.055 C7:0.4
  sx "$d/a.wav" "$d/o.wav" lowpass 7000 pad 0 0.25 gain -3 reverb 40 50 50
  fx_out "$d/o.wav" PowerUp
}

build_SlowMotion() { # a long falling warble
  SR=$FX_SR
  local d=$WORK/sm; mkdir -p "$d"
  sx -r "$SR" -c 1 -n "$d/a.wav" synth 0.9 sine 900:220 sine mix 450:110 gain -6 tremolo 7 50 \
    fade q 0.01 0.9 0.35
  sx "$d/a.wav" "$d/o.wav" pad 0 0.3 gain -3 reverb 50 50 70
  fx_out "$d/o.wav" SlowMotion
}

build_FuelPickup() { # bubbly glugs and a ding
  SR=$FX_SR
  local d=$WORK/fu; mkdir -p "$d"
  local i=0 f files=()
  for f in 260:520 330:660 420:840; do
    sx -r "$SR" -c 1 -n "$d/g$i.wav" synth 0.07 sine "$f" gain -6 fade q 0.005 0.07 0.03 pad 0 0.015
    files+=("$d/g$i.wav"); i=$((i + 1))
  done
  seq_tones "$d/ding.wav" triangle -4 A5:0.3
  sx "${files[@]}" "$d/ding.wav" "$d/a.wav"
  sx "$d/a.wav" "$d/o.wav" pad 0 0.15 gain -3 reverb 25 50 40
  fx_out "$d/o.wav" FuelPickup
}

build_MissileLaunch() { # rising whoosh
  SR=$FX_SR
  local d=$WORK/ml; mkdir -p "$d"
  sx -r "$SR" -c 1 -n "$d/a.wav" synth 0.9 noise gain -6 bandpass 1500 1q fade h 0.04 0.9 0.6
  sx -r "$SR" -c 1 -n "$d/b.wav" synth 0.9 sawtooth 180:900 gain -6 lowpass 1800 fade h 0.02 0.9 0.5
  MIX_SCALE=0.5 mixv "$d/m.wav" 0.6 "$d/a.wav" 0.35 "$d/b.wav"
  sx "$d/m.wav" "$d/o.wav" pad 0 0.2 gain -3 reverb 30 50 50
  fx_out "$d/o.wav" MissileLaunch
}

build_Helmet() { # metallic clank, then a shine
  SR=$FX_SR
  local d=$WORK/he; mkdir -p "$d"
  tone "$d/p1.wav" 0.45 sine 1250 0 0.44
  tone "$d/p2.wav" 0.35 sine 1873 0 0.34
  tone "$d/p3.wav" 0.25 sine 2731 0 0.24
  tone "$d/p4.wav" 0.15 sine 3905 0 0.14
  sx -r "$SR" -c 1 -n "$d/n.wav" synth 0.02 noise gain -6 highpass 2000 fade q 0 0.02 0.018
  MIX_SCALE=0.5 mixv "$d/clank.wav" 0.4 "$d/p1.wav" 0.3 "$d/p2.wav" 0.25 "$d/p3.wav" 0.2 "$d/p4.wav" 0.4 "$d/n.wav"
  seq_tones "$d/shine.wav" sine -6 E6:0.06 B6:0.35
  sx "$d/shine.wav" "$d/shine_d.wav" pad 0.12 0
  MIX_SCALE=0.5 mixv "$d/m.wav" 0.8 "$d/clank.wav" 0.5 "$d/shine_d.wav"
  sx "$d/m.wav" "$d/o.wav" pad 0 0.2 gain -3 reverb 35 50 40
  fx_out "$d/o.wav" Helmet
}

build_FriendFreed() { # the cage cracks open, then a happy fanfare
  SR=$FX_SR
  local d=$WORK/ff; mkdir -p "$d"
  sx -r "$SR" -c 1 -n "$d/crack.wav" synth 0.12 noise gain -6 highpass 600 fade l 0 0.12 0.11
  seq_tones "$d/fan.wav" square -10 G5:0.07 B5:0.07 D6:0.07 G6:0.45
  sx "$d/fan.wav" "$d/fan_d.wav" pad 0.06 0
  MIX_SCALE=0.5 mixv "$d/m.wav" 0.6 "$d/crack.wav" 0.8 "$d/fan_d.wav"
  sx "$d/m.wav" "$d/o.wav" lowpass 7000 pad 0 0.25 gain -3 reverb 40 50 50
  fx_out "$d/o.wav" FriendFreed
}

build_BossHit() { # missile hits the villain: thud plus a metallic ring
  SR=$FX_SR
  local d=$WORK/bh; mkdir -p "$d"
  sx -r "$SR" -c 1 -n "$d/a.wav" synth 0.35 sine 130:50 gain -6 fade q 0.002 0.35 0.32
  sx -r "$SR" -c 1 -n "$d/b.wav" synth 0.18 noise gain -6 lowpass 2500 fade l 0 0.18 0.17
  tone "$d/c.wav" 0.3 sine 930 0 0.29
  tone "$d/e.wav" 0.2 sine 1470 0 0.19
  MIX_SCALE=0.5 mixv "$d/m.wav" 0.8 "$d/a.wav" 0.5 "$d/b.wav" 0.2 "$d/c.wav" 0.15 "$d/e.wav"
  sx "$d/m.wav" "$d/o.wav" overdrive 5 pad 0 0.15 gain -3 reverb 30 50 40
  fx_out "$d/o.wav" BossHit
}

build_VillainEngine() { # 2 s seamless hover-engine hum (whole cycles of every part)
  SR=$FX_SR
  local d=$WORK/ve; mkdir -p "$d"
  sx -r "$SR" -c 1 -n "$d/a.wav" synth 6 sawtooth 55 sawtooth mix 82.5 square mix 110 \
    gain -6 lowpass 700 tremolo 10 35
  # Filters and the rate change settle within the first seconds; keep exactly one 2 s
  # period from the middle, already at the stored rate.
  sx "$d/a.wav" "$d/o.wav" rate -v 22050 trim 44100s 44100s
  encode "$d/o.wav" VillainEngine -8   # a steady hum: kept below the one-shot effects
}

# ---------------------------------------------------------------------------------
# Spoken lines (espeak-ng, mono 22050 Hz, peak -3 dB)
# ---------------------------------------------------------------------------------

# say NAME CHARACTER "TEXT": speak a line in a character's voice and encode it.
say() {
  SR=22050         # espeak-ng speaks at 22050 Hz
  local name=$1 who=$2 text=$3 d="$WORK/say_${1// /_}"
  mkdir -p "$d"
  local voice pitch speed post
  case $who in
    skarn) # the villain: low, slow, gritty, with a short echo
      voice=en-us+m7 pitch=22 speed=125
      post=(pitch -300 bass +4 overdrive 3 pad 0 0.6 echo 0.8 0.7 95 0.25 reverb 30 50 50) ;;
    brakko) # the second villain: a booming brute, rough and fast, in a metal cab
      voice=en-us+m2 pitch=15 speed=160
      post=(pitch -450 bass +6 overdrive 6 echo 0.8 0.6 40 0.3 pad 0 0.5 reverb 20 50 40) ;;
    vorkan) # the angel messenger: deep, calm, in a big hall
      voice=en-gb+m3 pitch=30 speed=135
      post=(pitch -150 pad 0 1.4 reverb 65 40 100 100 30) ;;
    bexo) # the hero: bright and quick
      voice=en-us+m3 pitch=72 speed=170
      post=(pitch 200 treble +3 pad 0 0.2 reverb 12 50 30) ;;
    announcer) # countdown: clear and punchy
      voice=en-us+m1 pitch=58 speed=155
      post=(treble +2 pad 0 0.3 reverb 20 50 40) ;;
    computer) # the vehicle's warning voice: flat with a metallic comb
      voice=en-us+f2 pitch=45 speed=150
      post=(highpass 250 echo 0.8 0.6 9 0.45 pad 0 0.2 reverb 10 50 30) ;;
    *) echo "make_audio: unknown voice '$who'" >&2; exit 1 ;;
  esac
  espeak-ng -v "$voice" -p "$pitch" -s "$speed" -a 160 -w "$d/raw.wav" "$text"
  # Trim espeak's leading and trailing silence, then colour the voice.
  sx "$d/raw.wav" -r "$SR" -c 1 "$d/trim.wav" silence 1 0.01 -50d reverse silence 1 0.01 -50d reverse
  # A compressor before the colouring keeps quiet syllables audible over the music, and a
  # fast limiter after it keeps echo peaks from setting the level.
  sx "$d/trim.wav" "$d/voiced.wav" gain -8 compand 0.002,0.1 6:-80,-80,-40,-24,-20,-14,0,-10 0 -90 0.005 \
    "${post[@]}"
  sx "$d/voiced.wav" "$d/limited.wav" gain -n -3 compand 0.0001,0.06 3:-60,-60,-15,-15,0,-10 0 -90 0.002
  sx "$d/limited.wav" "$d/tail.wav" pad 0.02 0 reverse silence 1 0.005 -62d reverse
  sx "$d/tail.wav" "$d/out.wav" fade q 0.003 -0 0.04
  encode "$d/out.wav" "$name" -3
}

build_Skarn_can_never_defeated() { say Skarn_can_never_defeated skarn "Skarn can never be defeated!"; }
build_Skarn_1() { say Skarn_1 skarn "Argh! I will be back, [[b'EksoU]]!"; }
build_Skarn_2() { say Skarn_2 skarn "This is not over!"; }
build_Skarn_3() { say Skarn_3 skarn "Retreat! Retreat!"; }
build_Skarn_4() { say Skarn_4 skarn "You got lucky this time!"; }
build_Brakko_taunt() { say Brakko_taunt brakko "Brakko crush you, little hero!"; }
build_Brakko_1() { say Brakko_1 brakko "Ugh! Brakko will smash you next time!"; }
build_Brakko_2() { say Brakko_2 brakko "Brakko not finished!"; }
build_Brakko_3() { say Brakko_3 brakko "Too many rockets! Run!"; }
build_Brakko_4() { say Brakko_4 brakko "Grr! You tricked Brakko!"; }
build_Skarn_intro() { say Skarn_intro skarn "Ha ha! Nobody escapes Skarn!"; }
build_Bexo_reply() { say Bexo_reply bexo "Catch me if you can!"; }
build_Vorkan_inform_1() { say "Vorkan inform_1" vorkan "Beware, [[b'EksoU]]! Skarn waits ahead. Use the missiles!"; }
build_Count3() { say Count3 announcer "Three"; }
build_Count2() { say Count2 announcer "Two"; }
build_Count1() { say Count1 announcer "One"; }
build_CountGo() { say CountGo announcer "Go!"; }
build_LowFuel() { say LowFuel computer "Warning! Low on fuel!"; }

# ---------------------------------------------------------------------------------

ALL=(
  IntroLoop GameLoop AMNA_SAMNA VillainIntro
  ButtonPress ButtonInvalid Pause Explosion Jump1 Jump2 Coin CoinBag PowerUp SlowMotion
  FuelPickup MissileLaunch Helmet FriendFreed BossHit VillainEngine
  Skarn_can_never_defeated Skarn_1 Skarn_2 Skarn_3 Skarn_4 Skarn_intro Bexo_reply
  Brakko_taunt Brakko_1 Brakko_2 Brakko_3 Brakko_4
  "Vorkan inform_1" Count3 Count2 Count1 CountGo LowFuel
)

if (($#)); then todo=("$@"); else todo=("${ALL[@]}"); fi
for clip in "${todo[@]}"; do
  fn="build_${clip// /_}"
  if ! declare -F "$fn" >/dev/null; then
    echo "make_audio: no clip named '$clip'" >&2
    exit 1
  fi
  echo "make_audio: $clip"
  "$fn"
done
echo "make_audio: done, $(find "$OUT" -name '*.ogg' | wc -l) clips in ${OUT#"$ROOT"/}"
