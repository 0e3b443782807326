# bash completion for exportmap: commands, options, --format values, lookup's families and
# the enumeration members its key values take, and files for FILE.
_exportmap() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    local command="" index word
    local -a positionals=()
    for ((index = 1; index < COMP_CWORD; index++)); do
        word=${COMP_WORDS[index]}
        if [[ $word == --format ]]; then
            ((index++))
            continue
        fi
        if [[ $word == -* ]]; then
            continue
        fi
        if [[ -z $command ]]; then
            command=$word
        else
            positionals+=("$word")
        fi
    done

    if [[ $previous == --format ]]; then
        case $command in
        show) COMPREPLY=($(compgen -W "table json map" -- "$current")) ;;
        lookup) COMPREPLY=($(compgen -W "table json" -- "$current")) ;;
        check) COMPREPLY=($(compgen -W "text json" -- "$current")) ;;
        esac
        return
    fi
    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "show lookup check help --stats --help --version" -- "$current"))
        return
    fi
    if [[ $current == -* ]]; then
        case $command in
        show) COMPREPLY=($(compgen -W "--format --help --stats" -- "$current")) ;;
        lookup) COMPREPLY=($(compgen -W "--format --help --stats" -- "$current")) ;;
        check) COMPREPLY=($(compgen -W "--format --strict --help --stats" -- "$current")) ;;
        esac
        return
    fi
    case $command in
    help)
        COMPREPLY=($(compgen -W "show lookup check" -- "$current"))
        ;;
    show | check)
        if ((${#positionals[@]} == 0)); then
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$current"))
        fi
        ;;
    lookup)
        case ${#positionals[@]} in
        0)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$current"))
            ;;
        1) COMPREPLY=($(compgen -W "font linetype lineweight pattern layer" -- "$current")) ;;
        2)
            [[ ${positionals[1]} == pattern ]] &&
                COMPREPLY=($(compgen -W "Drafting Model" -- "$current"))
            ;;
        4)
            [[ ${positionals[1]} == layer ]] &&
                COMPREPLY=($(compgen -W "Default InteriorWall ExteriorWall FoundationWall RetainingWall" -- "$current"))
            ;;
        esac
        ;;
    esac
}
complete -F _exportmap exportmap
