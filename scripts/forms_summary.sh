# forms_summary PROGRAM [WHAT]: one "summary: " line naming the instruction
# forms a run of PROGRAM covers on this processor (QUILLORA_FORMS capped at
# each of portable, avx2 and avx512) and the ones it lacks, so that a green
# run says which forms it tested. Sourced by test.sh and fuzz/run.sh.
forms_summary() {
    local program="$1" what="${2:-forms}" cap line previous="" ran=() lacking=() widest=""
    for cap in portable avx2 avx512; do
        line="$(QUILLORA_FORMS=$cap "$program" --version 2>/dev/null | sed -n 's/^forms: //p')"
        [ -n "$line" ] || { echo "summary: $what: $program names no forms"; return 0; }
        if [ "$line" = "$previous" ]; then
            lacking+=("$cap")
        else
            ran+=("$cap")
            widest="$line"
        fi
        previous="$line"
    done
    local text="$what: $(IFS=,; echo "${ran[*]}" | sed 's/,/, /g') (widest: $widest)"
    [ ${#lacking[@]} -eq 0 ] ||
        text+="; $(IFS=,; echo "${lacking[*]}" | sed 's/,/, /g') skipped: not on this processor or build"
    echo "summary: $text"
}
