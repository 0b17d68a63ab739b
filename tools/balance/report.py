"""Write the balance report (markdown and pictures) from a sweep's results.

Usage: /usr/bin/python3 tools/balance/report.py --results results.json --out docs/balance
       [--before docs/balance/before.json] [--command "tools/balance/run ..."]
       [--save-summary FILE]

The summary of a sweep (`--save-summary`) is what a later report compares with as
"before": win counts, mean times, kills and coins for each profile, stage and plane.
"""
import argparse
import collections
import json
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

PROFILES = ("new", "middle", "veteran")
STAGES = range(1, 10)
PLANES = (1, 2, 3)
DPI = 100

# Upgrade prices: firepower from level n costs 1800 + 1000 n; armour, wingmen and bomb
# 1800 + 1000 n; the charge shot 3500 + 2000 n.
LEVEL_NAMES = ("firepower", "armour", "wingmen", "bomb", "charge")


def price(attr, level):
    return 3500 + 2000 * level if attr == 4 else 1800 + 1000 * level


# The levels the game recommends before each stage (firepower, armour, wingmen, bomb, charge).
RECOMMENDED = {
    1: (0, 0, 0, 0, 0), 2: (3, 0, 0, 0, 0), 3: (4, 1, 1, 0, 0), 4: (5, 2, 2, 1, 1),
    5: (6, 2, 3, 2, 2), 6: (7, 3, 4, 3, 3), 7: (8, 4, 4, 4, 4), 8: (9, 5, 5, 5, 5),
}


def cost_between(a, b):
    return sum(price(i, lv) for i in range(5) for lv in range(a[i], max(a[i], b[i])))


def summarise(runs):
    """(profile, stage, plane) -> figures over the seeds."""
    groups = collections.defaultdict(list)
    for r in runs:
        groups[(r["profile"], r["stage"], r["plane"])].append(r)
    out = {}
    for key, rs in groups.items():
        n = len(rs)
        won = [r for r in rs if r["outcome"] == "won"]
        lost = [r for r in rs if r["outcome"] == "lost"]
        shot_down = [r for r in lost if r["lives"] == 0]
        out[key] = {
            "runs": n, "won": len(won), "shot_down": len(shot_down),
            "timed_out": len(lost) - len(shot_down), "still_flying": n - len(won) - len(lost),
            "seconds": sum(r["seconds"] for r in rs) / n,
            "win_seconds": sum(r["seconds"] for r in won) / len(won) if won else None,
            "kills": sum(r["kills"] for r in rs) / n, "coins": sum(r["coins"] for r in rs) / n,
            "armour_left": sum(r.get("armour", 0) for r in rs) / n,
        }
    return out


def key_str(k):
    return f"{k[0]}/{k[1]}/{k[2]}"


def save_summary(summary, path, meta):
    with open(path, "w") as f:
        json.dump({"meta": meta, "rows": {key_str(k): v for k, v in sorted(summary.items())}}, f, indent=1,
                  sort_keys=True)
        f.write("\n")


def load_summary(path):
    with open(path) as f:
        d = json.load(f)
    rows = {}
    for k, v in d["rows"].items():
        p, s, pl = k.split("/")
        rows[(p, int(s), int(pl))] = v
    return rows, d["meta"]


def best_plane(summary, profile, stage):
    """The plane that wins most often (then faster) for a profile on a stage."""
    cands = [(summary[(profile, stage, p)], p) for p in PLANES if (profile, stage, p) in summary]
    if not cands:
        return None
    return max(cands, key=lambda c: (c[0]["won"] / c[0]["runs"], -(c[0]["win_seconds"] or 1e9)))[1]


def win_rate(row):
    return 100.0 * row["won"] / row["runs"]


def pct(row):
    return f"{round(win_rate(row))}"


# ---------------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------------

COLOURS = {"new": "#1f77b4", "middle": "#ff7f0e", "veteran": "#2ca02c"}


def picture_win_rates(summary, before, path):
    fig, axes = plt.subplots(1, 2, figsize=(8, 3.2))
    stages = list(range(1, 9))
    for prof in PROFILES:
        best = [win_rate(summary[(prof, s, best_plane(summary, prof, s))]) for s in stages]
        axes[0].plot(stages, best, "-o", color=COLOURS[prof], label=f"{prof} (after)", ms=4)
        if before:
            old = [win_rate(before[(prof, s, best_plane(before, prof, s))]) for s in stages]
            axes[0].plot(stages, old, ":", color=COLOURS[prof], label=f"{prof} (before)")
        shot = [100.0 * sum(summary[(prof, s, p)]["shot_down"] for p in PLANES) /
                sum(summary[(prof, s, p)]["runs"] for p in PLANES) for s in stages]
        axes[1].plot(stages, shot, "-o", color=COLOURS[prof], label=prof, ms=4)
    axes[0].set_title("win rate, best plane (%)")
    axes[1].set_title("shot down, all planes (%)")
    for ax in axes:
        ax.set_xlabel("stage")
        ax.set_xticks(stages)
        ax.set_ylim(-5, 105)
        ax.grid(alpha=0.3)
    axes[0].legend(fontsize=7, ncol=2)
    axes[1].legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(path, dpi=DPI)
    plt.close(fig)


def picture_time_kills_coins(summary, path):
    fig, axes = plt.subplots(1, 3, figsize=(10, 3.2))
    stages = list(STAGES)
    width = 0.27
    for i, plane in enumerate(PLANES):
        xs = [s + (i - 1) * width for s in stages]
        for ax, field in zip(axes[1:], ("kills", "coins")):
            ax.bar(xs, [summary[("veteran", s, plane)][field] for s in stages], width, label=f"plane {plane}")
    for prof in PROFILES:
        axes[0].plot(stages, [sum(summary[(prof, s, p)]["seconds"] for p in PLANES) / 3 for s in stages], "-o",
                     color=COLOURS[prof], label=prof, ms=4)
    axes[0].set_title("time to win or die (s), mean")
    axes[1].set_title("kills, veteran")
    axes[2].set_title("coins, veteran")
    for ax in axes:
        ax.set_xlabel("stage")
        ax.set_xticks(stages)
        ax.grid(alpha=0.3)
        ax.legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(path, dpi=DPI)
    plt.close(fig)


def plays_to_upgrade(summary):
    """For each stage 1-8: the price of the levels recommended for the next stage, and how
    many plays of this stage (the newest one: replays pay nothing) each profile needs."""
    rows = []
    for s in range(1, 9):
        nxt = RECOMMENDED.get(s + 1, RECOMMENDED[8])
        cost = cost_between(RECOMMENDED[s], nxt)
        per_play = {prof: sum(summary[(prof, s, p)]["coins"] for p in PLANES) / 3 for prof in PROFILES}
        rows.append((s, cost, per_play))
    return rows


def picture_plays(rows, summary, path):
    fig, axes = plt.subplots(1, 2, figsize=(8, 3.2))
    stages = [r[0] for r in rows]
    width = 0.27
    for i, prof in enumerate(PROFILES):
        xs = [s + (i - 1) * width for s in stages]
        plays = [r[1] / r[2][prof] if r[2][prof] > 0 and r[1] > 0 else 0 for r in rows]
        axes[0].bar(xs, plays, width, color=COLOURS[prof], label=prof)
    axes[0].set_yscale("log")
    axes[0].set_title("plays to afford the next stage's levels (log)")
    axes[0].set_xlabel("stage played")
    axes[0].set_xticks(stages)
    axes[0].legend(fontsize=7)
    axes[0].grid(alpha=0.3)
    for prof in PROFILES:
        axes[1].plot(list(PLANES), [summary[(prof, 9, p)]["seconds"] for p in PLANES], "-o", color=COLOURS[prof],
                     label=prof, ms=4)
    axes[1].set_title("stage 9: survival (s)")
    axes[1].set_xlabel("plane")
    axes[1].set_xticks(list(PLANES))
    axes[1].legend(fontsize=7)
    axes[1].grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=DPI)
    plt.close(fig)


# ---------------------------------------------------------------------------------
# Markdown
# ---------------------------------------------------------------------------------


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(out)


COLUMNS = [f"{prof[0]}{p}" for prof in PROFILES for p in PLANES]


def grid(summary, cell):
    """A table with a row per stage and a column per profile and plane."""
    rows = [[s] + [cell(summary[(prof, s, p)]) for prof in PROFILES for p in PLANES] for s in STAGES]
    return table(["stage"] + COLUMNS, rows)


def outcome_cell(x):
    cell = f"{x['won']}/{x['runs']}"
    extra = [f"{x[k]}{c}" for k, c in (("timed_out", "T"), ("shot_down", "D")) if x[k]]
    return cell + (" (" + " ".join(extra) + ")" if extra else "")


def time_cell(x):
    cell = f"{x['seconds']:.0f}"
    if x["win_seconds"] and x["won"] < x["runs"]:
        cell += f" ({x['win_seconds']:.0f})"
    return cell


def write_markdown(path, summary, before, meta, before_meta, command, has_notes):
    L = []
    L.append("# Balance report\n")
    L.append("Every stage flown by the autopilot (`shell/TestAssist.cpp`) with every plane, for three player "
             "profiles and several seeds, through `skyfront simulate --autopilot`.\n")
    L.append(f"- Command: `{command}`")
    L.append(f"- {meta['runs']} battles ({meta['seeds']} seeds), {meta['jobs']} at a time, "
             f"in {meta['seconds']:.0f} s (load average {meta['load']} when it ended).")
    L.append(f"- A battle is stopped after {meta['frames_cap'] // 60} s; stage 9 never ends by itself, so its "
             "times are survival times up to that cap.")
    if before_meta:
        L.append(f"- \"Before\" is the same sweep on the stage scripts before this tuning "
                 f"({before_meta.get('label', 'earlier scripts')}).")
    L.append("")
    L.append("## Profiles\n")
    prow = []
    for name, p in meta["profiles"].items():
        lv = ", ".join(f"{n} {v}" for n, v in zip(LEVEL_NAMES, p["levels"]))
        prow.append((name, lv, p["lives"], p["bombs"], p["armour"], "yes" if p["first_play"] else "no"))
    L.append(table(("profile", "levels", "lives", "bombs", "armour", "first play"), prow))
    L.append("")
    L.append("## Win rate\n")
    L.append("Wins out of seeds; `T` counts losses to the boss countdown, `D` the times the plane was shot down.\n")
    L.append(grid(summary, outcome_cell))
    L.append("\n(n = new, m = middle, v = veteran; the digit is the plane.)\n")
    L.append("![win rates](win_rates.png)\n")
    L.append("### Best plane per stage, before → after (% won)\n")
    rows = []
    for prof in PROFILES:
        r = [prof]
        for s in range(1, 9):
            now = summary[(prof, s, best_plane(summary, prof, s))]
            cell = pct(now)
            if before:
                old = before[(prof, s, best_plane(before, prof, s))]
                cell = f"{pct(old)} → {cell}"
            r.append(cell)
        rows.append(r)
    L.append(table(["profile"] + [str(s) for s in range(1, 9)], rows))
    L.append("")
    L.append("## Time, kills and coins\n")
    L.append("Mean time to win or die (s) and, in brackets, the mean time of the wins.\n")
    L.append(grid(summary, time_cell))
    L.append("\nMean kills / coins per battle:\n")
    L.append(grid(summary, lambda x: f"{x['kills']:.0f} / {x['coins']:.0f}"))
    L.append("\n![time, kills, coins](time_kills_coins.png)\n")
    L.append("## Coins against upgrade prices\n")
    L.append("Only the newest unlocked stage pays coins (a replayed stage pays none), so a player buys the "
             "levels the game recommends for the next stage with plays of the stage in front of them. "
             "Plays needed = price of those levels / mean coins per play (all planes; wins and losses both keep "
             "what was picked up). Card-flip prizes and the daily reward come on top.\n")
    rows = []
    for s, cost, per_play in plays_to_upgrade(summary):
        cells = [s, cost]
        for prof in PROFILES:
            c = per_play[prof]
            cells.append(f"{c:.0f} → {cost / c:.1f}" if c > 0 and cost > 0 else f"{c:.0f}")
        rows.append(cells)
    L.append(table(("stage played", "price of next stage's levels", "new: coins → plays", "middle", "veteran"),
                   rows))
    L.append("\n![plays to upgrade, stage 9 survival](plays_and_survival.png)\n")
    L.append("## Stage 9\n")
    rows = [(prof,) + tuple(f"{summary[(prof, 9, p)]['seconds']:.0f}" for p in PLANES) for prof in PROFILES]
    L.append(table(("profile", "plane 1 (s)", "plane 2 (s)", "plane 3 (s)"), rows))
    L.append("")
    if has_notes:
        L.append("What these figures say, what the tuning changed and what it cannot change: "
                 "[notes.md](notes.md).\n")
    with open(path, "w") as f:
        f.write("\n".join(L) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--results", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--before")
    ap.add_argument("--command", default="tools/balance/run")
    ap.add_argument("--save-summary", help="also write this sweep's summary here (a later report's 'before')")
    ap.add_argument("--label", default="", help="what the summary describes")
    a = ap.parse_args()
    with open(a.results) as f:
        d = json.load(f)
    meta = dict(d["meta"], runs=len(d["runs"]))
    summary = summarise(d["runs"])
    if a.save_summary:
        save_summary(summary, a.save_summary, {"label": a.label, "seeds": meta["seeds"]})
    before, before_meta = (None, None)
    if a.before and os.path.exists(a.before):
        before, before_meta = load_summary(a.before)
    os.makedirs(a.out, exist_ok=True)
    picture_win_rates(summary, before, os.path.join(a.out, "win_rates.png"))
    picture_time_kills_coins(summary, os.path.join(a.out, "time_kills_coins.png"))
    picture_plays(plays_to_upgrade(summary), summary, os.path.join(a.out, "plays_and_survival.png"))
    has_notes = os.path.exists(os.path.join(a.out, "notes.md"))
    write_markdown(os.path.join(a.out, "README.md"), summary, before, meta, before_meta, a.command, has_notes)
    print(f"report -> {os.path.join(a.out, 'README.md')}")


if __name__ == "__main__":
    main()
