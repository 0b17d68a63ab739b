"""Fly every stage with every plane for a few player profiles and seeds.

Each run is one `skyfront simulate --autopilot` battle from a prepared profile store;
the runs go out in parallel and the results are written as one JSON file.

Usage: /usr/bin/python3 tools/balance/sweep.py --exe build/bin/skyfront [--out results.json]
       [--seeds 8] [--jobs N] [--stages 1-9] [--planes 1-3] [--profiles new,middle,veteran]
       [--require-wins N]

With --require-wins it fails (exit status 1) when fewer than N of the battles are won.
"""
import argparse
import concurrent.futures
import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Player profiles: upgrade levels (firepower, armour, wingmen, bomb, charge shot), lives,
# bombs in stock and armour points at the start of the battle. A new player has never
# filled the charge bar, so stage 1 opens as on a first play.
PROFILES = {
    "new": {"levels": (0, 0, 0, 0, 0), "lives": 1, "bombs": 0, "armour": 8, "first_play": True},
    "middle": {"levels": (4, 2, 0, 2, 2), "lives": 2, "bombs": 1, "armour": 8, "first_play": False},
    "veteran": {"levels": (9, 5, 5, 5, 5), "lives": 3, "bombs": 3, "armour": 8, "first_play": False},
}
LEVEL_KEYS = ("HL_LV", "HJ_LV", "LJ_LV", "DZ_LV", "XL_LV")
# How long a battle may run: a stage is decided well before this; stage 9 never ends
# by itself, so its survival time is capped here.
FRAMES = 24000


def write_store(path, profile, stage):
    p = PROFILES[profile]
    rows = dict(zip(LEVEL_KEYS, p["levels"]))
    rows.update({
        "Lifenum": p["lives"], "DaZhao_num": p["bombs"], "pl_hp": p["armour"], "fiyici_game": 1,
        "one_game": 0 if p["first_play"] else 1, "nowIndex": stage, "selectIndex": stage,
    })
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)")
    db.executemany("INSERT INTO settings VALUES (?, ?)", sorted(rows.items()))
    db.commit()
    db.close()


def run_one(exe, assets, stage, plane, profile, seed):
    with tempfile.TemporaryDirectory(prefix="skyfront-balance-") as work:
        store = os.path.join(work, "profile.sqlite")
        write_store(store, profile, stage)
        levels = ",".join(str(v) for v in PROFILES[profile]["levels"])
        cmd = [exe, "simulate", "--assets", assets, "--store", store, "--stage", str(stage), "--plane", str(plane),
               "--levels", levels, "--seed", str(seed), "--frames", str(FRAMES), "--autopilot", "--json"]
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
        out = subprocess.run(cmd, env=env, capture_output=True, text=True, check=False)
        line = next((l for l in out.stdout.splitlines() if l.startswith("{")), None)
        if out.returncode != 0 or line is None:
            raise RuntimeError(f"{' '.join(cmd)} failed ({out.returncode}): {out.stderr.strip()}")
        r = json.loads(line)
        db = sqlite3.connect(store)
        armour = db.execute("SELECT value FROM settings WHERE key = 'pl_hp'").fetchone()
        db.close()
    return {
        "stage": stage, "plane": plane, "profile": profile, "seed": seed,
        "outcome": r["outcome"], "seconds": round(r["frames"] / 60, 2), "kills": r["kills"],
        "spawned": r["spawned"]["total"], "coins": r["coins"], "lives": r["lives"],
        "armour": armour[0] if armour else 0,
    }


def span(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def sweep(exe, assets, stages, planes, profiles, seeds, jobs, progress=True):
    jobs_list = [(s, p, pr, k) for pr in profiles for s in stages for p in planes for k in seeds]
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(run_one, exe, assets, *j) for j in jobs_list]
        for i, f in enumerate(concurrent.futures.as_completed(futures), 1):
            results.append(f.result())
            if progress and (i % 50 == 0 or i == len(futures)):
                print(f"  {i}/{len(futures)} battles", file=sys.stderr, flush=True)
    results.sort(key=lambda r: (list(PROFILES).index(r["profile"]), r["stage"], r["plane"], r["seed"]))
    return results


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "bin", "skyfront"))
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--out")
    ap.add_argument("--seeds", type=int, default=8)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--stages", default="1-9")
    ap.add_argument("--planes", default="1-3")
    ap.add_argument("--profiles", default=",".join(PROFILES))
    ap.add_argument("--require-wins", type=int)
    a = ap.parse_args()
    profiles = a.profiles.split(",")
    for p in profiles:
        if p not in PROFILES:
            ap.error(f"unknown profile {p}; known: {', '.join(PROFILES)}")
    t0 = time.monotonic()
    results = sweep(a.exe, a.assets, span(a.stages), span(a.planes), profiles, range(1, a.seeds + 1), a.jobs)
    took = time.monotonic() - t0
    meta = {"seeds": a.seeds, "jobs": a.jobs, "seconds": round(took, 1), "frames_cap": FRAMES,
            "profiles": {p: PROFILES[p] for p in profiles}, "load": round(os.getloadavg()[0], 1)}
    if a.out:
        with open(a.out, "w") as f:
            json.dump({"meta": meta, "runs": results}, f, indent=0)
    won = sum(r["outcome"] == "won" for r in results)
    print(f"{won} of {len(results)} battles won in {took:.0f} s:", file=sys.stderr)
    for r in results:
        print(f"  {r['profile']} stage {r['stage']} plane {r['plane']} seed {r['seed']}: {r['outcome']} "
              f"after {r['seconds']} s, {r['kills']} kills, {r['coins']} coins", file=sys.stderr)
    if a.require_wins is not None and won < a.require_wins:
        print(f"FAIL: {won} won, {a.require_wins} needed", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
