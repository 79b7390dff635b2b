#!/usr/bin/python3
# Compares the history the demo tips server sent (its --sent log) with the client's history file at the end
# of a soak run. The file must be, line for line: the records pushed since the last login, newest first,
# then the history that login brought. A pushed record missing from it is lost, unless it was older than the
# records of a later login's history, which replaces the file as described.
# usage: soak_history.py SENT_LOG HISTORY_FILE
import sys

FIELD_SEP = "，，，，，"


def unescape(line: str) -> str:
    out, i = [], 0
    while i < len(line):
        if line[i] == "\\" and i + 1 < len(line):
            out.append({"r": "\r", "n": "\n", "\\": "\\"}.get(line[i + 1], line[i : i + 2]))
            i += 2
        else:
            out.append(line[i])
            i += 1
    return "".join(out)


def main() -> int:
    sent_log, history_path = sys.argv[1], sys.argv[2]
    pushed = []  # every history record pushed, in order
    last_login_history = []
    pushed_since_login = []
    logins = 0
    with open(sent_log, encoding="utf-8") as f:
        for raw in f:
            fields = unescape(raw.rstrip("\n")).split(FIELD_SEP)
            if fields[0] == "LiShuDuiCuo" and len(fields) > 1:
                pushed.append(fields[1])
                pushed_since_login.append(fields[1])
            elif fields[0] == "SouCiDengLu" and len(fields) > 2:
                logins += 1
                last_login_history = [line for line in fields[2].split("\r\n") if line]
                pushed_since_login = []
    with open(history_path, "rb") as f:
        content = f.read().decode("gbk", errors="replace")
    lines = content.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    expected = list(reversed(pushed_since_login)) + last_login_history
    kept = set(lines)
    replaced = set(last_login_history)
    before = pushed[: len(pushed) - len(pushed_since_login)]
    # Pushed before the last login and no longer among the records its history brought: gone by the
    # described replace, not lost by the client.
    aged_out = [r for r in before if r not in replaced]
    lost = [r for r in pushed_since_login if r not in kept] + [r for r in before if r in replaced and r not in kept]
    print(f"history pushes:    {len(pushed)} records pushed over {logins} logins; "
          f"{len(pushed) - len(aged_out) - len(lost)} in the file, {len(aged_out)} older than the last login's "
          f"{len(last_login_history)}")
    print(f"history file:      {len(lines)} lines; "
          + ("exactly the last login's history below the records pushed since, newest first"
             if lines == expected else "NOT the expected order or content"))
    if lost:
        print(f"LOST:              {len(lost)} records")
    duplicates = len(lines) - len(kept)
    if duplicates:
        print(f"DUPLICATED:        {duplicates} lines")
    return 0 if lines == expected and not lost and not duplicates else 1


if __name__ == "__main__":
    sys.exit(main())
