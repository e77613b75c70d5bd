# Sourced by the bench scripts. resolve_engine NAME TEXT: splits the command that starts the
# engine (e.g. "qemu-i386 build-i386/torvo") into the array `engine`, with relative paths made
# absolute, since the engine runs in another directory; exits 2 when it cannot be run.
resolve_engine() {
    local script="$1" word
    engine=()
    for word in $2; do
        if [[ "$word" != /* && "$word" == */* && -e "$word" ]]; then
            word="$PWD/$word"
        fi
        engine+=("$word")
    done
    if ! command -v "${engine[0]}" >/dev/null 2>&1; then
        echo "$script: cannot run ${engine[0]} (build the engine first, or give its path)" >&2
        exit 2
    fi
}
