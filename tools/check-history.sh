#!/usr/bin/env bash
# Fails when the repository tracks a log file, or when a commit made since the rule was set
# has a subject longer than 72 characters or one that does not say what changed ("wip").
# Earlier history stays as it is: rewriting it would change every later commit's identity.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The rule holds from here on: main as it stood when the check came, with every branch merged
# into it then (the commit that removed the last tracked log is f9d6060; some merged after it
# kept longer subjects). A shallow clone without it checks the commits it has.
rule_set=f71debf
max_subject=72

status=0
mapfile -t logs < <(git ls-files -- '*.log')
if ((${#logs[@]} > 0)); then
    echo "Build or test logs are tracked (*.log is ignored; git rm --cached them):" >&2
    printf '  %s\n' "${logs[@]}" >&2
    status=1
fi

range=HEAD
if git cat-file -e "$rule_set^{commit}" 2>/dev/null; then
    range="$rule_set..HEAD"
fi
# Merges are written by git itself.
bad=$(git log --no-merges --format='%h %s' "$range" |
    awk -v max="$max_subject" '{
        subject = substr($0, index($0, " ") + 1)
        if (length(subject) > max || tolower(subject) ~ /^(wip|fixup|tmp)([^a-z]|$)/)
            printf "  %s (%d characters)\n", $0, length(subject)
    }')
if [ -n "$bad" ]; then
    echo "Commit subjects must say what changed in at most $max_subject characters (the why goes in the body):" >&2
    echo "$bad" >&2
    status=1
fi
if ((status == 0)); then
    echo "no logs tracked; every commit subject since $rule_set says what changed in at most $max_subject characters"
fi
exit "$status"
