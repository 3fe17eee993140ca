#!/usr/bin/env python3
"""The browser build played as a phone player would: headless Chromium at 480 x 852 with touch.

  - the page loads and draws its first frame (the time is printed);
  - the intro, then the title show; a first visit's tap on the title opens the first level and
    resumes the page's audio; after a reload (the visit remembered) a tap reaches the mode select;
  - the fixture board, stopped at frame N, matches the desktop build's screenshot of frame N;
  - a swipe moves the player; held, it smashes a loot pot and takes its coin; a pause saves the
    purse, and after a reload of the page the purse still holds the coin.

usage: browser_test.py --web build-web --desktop build/tilecrypt [--shots docs/web]
With --shots the pictures of the title, a level and the HUD are written there as well.
"""

import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "web"))
import cdp  # noqa: E402

FIXTURE = "tests/web/levels/swipe_coin.xml"   # packed into the page as /levels/swipe_coin.xml
FROZEN_FRAME = 45
SEED = 7
# The picture may differ where the two renderers round a scaled texel differently, never more.
MAX_DIFFERING = 0.01


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def desktop_picture(exe, frames, out):
    """The desktop build's window at frame N of the fixture, under a virtual display."""
    data = tempfile.mkdtemp(prefix="tilecrypt-web-desktop-")
    try:
        cmd = [exe, "--level", os.path.join(ROOT, FIXTURE), "--seed", str(SEED), "--frames", str(frames),
               "--screenshot", out, "--data", data]
        if not os.environ.get("DISPLAY"):
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1024x1024x24"] + cmd
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise AssertionError(f"the desktop screenshot failed ({r.returncode}): {r.stderr}{r.stdout}")
    finally:
        shutil.rmtree(data, ignore_errors=True)
    with open(out, "rb") as f:
        return cdp.read_png(f.read())


def state(b):
    return b.evaluate("typeof Module === 'object' && Module.state ? Module.state() : null")


def wait_state(b, test, what, timeout=30, poll=0.03):
    deadline = time.time() + timeout
    s = None
    while time.time() < deadline:
        s = state(b)
        if s and test(s):
            return s
        time.sleep(poll)
    raise AssertionError(f"timed out waiting for {what}; last state: "
                         f"{json.dumps({k: s.get(k) for k in ('scene', 'state', 'player', 'coins', 'totalCoins')}) if s else s}"
                         "\nconsole:\n  " + "\n  ".join(b.console[-20:]))


def save(shots, name, png):
    if shots:
        os.makedirs(shots, exist_ok=True)
        with open(os.path.join(shots, name), "wb") as f:
            f.write(png)


def intro_then_title(b):
    """Waits for the intro and then the title, settled; the scenes seen."""
    scenes = []
    deadline = time.time() + 40
    while time.time() < deadline:
        s = state(b)
        scene = s and s.get("scene")
        if scene and (not scenes or scenes[-1] != scene):
            scenes.append(scene)
        if scene == "Title" and not s.get("transition"):
            break
        time.sleep(0.03)
    assert scenes[:1] == ["Intro"] and scenes[-1:] == ["Title"], f"scenes shown: {scenes}"


def tap_title(b):
    """Taps the title once, and again only if nothing started (a second tap on the next screen
    would press its button); returns the state once the next scene has settled."""
    for attempt in range(6):
        b.tap(240, 600)
        try:
            wait_state(b, lambda s: s.get("scene") != "Title" or s.get("transition"), "the tap", timeout=2)
            break
        except AssertionError:
            assert attempt < 5, "taps on the title never started anything"
    return wait_state(b, lambda s: s.get("scene") != "Title" and not s.get("transition"), "the next screen")


def check_start_and_title(b, base, shots):
    b.navigate(base + "/index.html")
    first = b.wait_for("Module.tilecryptFirstFrame", what="the first drawn frame")
    print(f"browser: first frame drawn {first / 1000:.2f} s after the page was asked for")
    intro_then_title(b)
    save(shots, "title.png", b.screenshot())
    audio = "(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'"
    before = b.evaluate(audio)
    # A first visit's tap on the title opens the first tutorial level.
    s = tap_title(b)
    after = b.evaluate(audio)
    assert after == "running", f"the page's audio is {after} after a tap (was {before})"
    assert s["scene"] == "Main" and s["mode"] == "TUTORIAL", (s["scene"], s["mode"])
    # The title was seen: the store says so, in IndexedDB once the copy has run...
    b.wait_for("Module.tilecryptSyncs > 0", what="the saved game to reach IndexedDB")
    # ...so on the next visit the tap opens the mode select.
    b.reload()
    intro_then_title(b)
    s = tap_title(b)
    assert s["scene"] == "ModeSelect", f"the second visit's tap on the title opened {s['scene']}"
    print(f"browser: intro, title; a tap: the first level (audio {before} -> {after}); "
          "after a reload a tap: the mode select")
    return first


def check_frozen_board(b, base, desktop, workdir):
    want = desktop_picture(desktop, FROZEN_FRAME, os.path.join(workdir, "desktop.png"))
    b.navigate(f"{base}/index.html?level=/levels/swipe_coin.xml&seed={SEED}&frames={FROZEN_FRAME}")
    b.wait_for("Module.tilecryptStopped", what=f"the page to stop at frame {FROZEN_FRAME}")
    s = state(b)
    assert s["frame"] == FROZEN_FRAME and s["scene"] == "Main", s
    png = b.screenshot()
    with open(os.path.join(workdir, "browser.png"), "wb") as f:
        f.write(png)
    got = cdp.read_png(png)
    assert cdp.colours(want) > 8, "the desktop picture is blank"
    differ = cdp.differing_fraction(got, want)
    print(f"browser: frame {FROZEN_FRAME} of the fixture: {differ:.4%} of the pixels differ from the desktop's")
    assert differ <= MAX_DIFFERING, (f"the browser's frame {FROZEN_FRAME} differs from the desktop's in "
                                     f"{differ:.2%} of its pixels (pictures in {workdir})")
    return got


def check_swipes_and_purse(b, base, frozen, shots):
    url = f"{base}/index.html?level=/levels/swipe_coin.xml&seed={SEED}"
    b.navigate(url)
    s = wait_state(b, lambda s: s.get("scene") == "Main" and s.get("state") == "IDLE" and s.get("player"),
                   "the fixture board")
    assert (s["player"]["x"], s["player"]["y"]) == (1, 1), s["player"]
    assert s["totalCoins"] == 0, f"a fresh profile's purse holds {s['totalCoins']}"

    # A drag held past the swipe distance moves the player on every turn, as a held key does:
    # held to the right, the player walks, smashes the loot pot, takes its coin and stops at
    # the wall, whenever the finger is lifted after that.
    b.touch("touchStart", 120, 430)
    b.touch("touchMove", 150, 430)   # 10 UI units: not yet a swipe
    b.touch("touchMove", 210, 430)   # 30: a swipe to the right
    try:
        wait_state(b, lambda s: s["player"]["x"] == 2, "the player to walk right on the swipe", timeout=10, poll=0)
        # The comparison must be able to fail: the board after a move is not the frozen frame.
        moved = cdp.differing_fraction(cdp.read_png(b.screenshot()), frozen)
        assert moved > 0.001, f"the board after a move matches the first frame ({moved:.4%} differ)"
        wait_state(b, lambda s: s["player"]["x"] == 3 and s["coins"] == 1, "the held swipe to take the coin")
    finally:
        b.touch("touchEnd")
    s = wait_state(b, lambda s: s.get("state") == "IDLE", "the turn to end")
    assert not any(t["name"].startswith("BreakableLoot") for t in s["tiles"]), "the loot pot is still there"
    assert s["player"]["x"] == 3 and s["coins"] == 1 and s["totalCoins"] == 1, \
        (s["player"], s["coins"], s["totalCoins"])
    save(shots, "hud.png", b.screenshot())

    syncs = b.evaluate("Module.tilecryptSyncs")
    b.key("p", "KeyP", 80)
    wait_state(b, lambda s: s.get("paused"), "the pause")
    b.wait_for(f"Module.tilecryptSyncs > {syncs}", what="the saved game to reach IndexedDB")

    b.reload()
    s = wait_state(b, lambda s: s.get("scene") == "Main" and s.get("state") == "IDLE" and s.get("player"),
                   "the board after the reload")
    assert (s["player"]["x"], s["player"]["y"]) == (1, 1), "the reload did not start the board again"
    assert s["totalCoins"] == 1, f"after a reload the purse holds {s['totalCoins']}, not the coin taken"
    print("browser: a held swipe walked, smashed the pot and took its coin; the purse survived a reload")


def level_shot(b, base, shots):
    b.navigate(base + "/index.html?level=pack1/vosk8%20spiders")
    wait_state(b, lambda s: s.get("scene") == "Main" and s.get("state") == "IDLE" and not s.get("transition"),
               "a tutorial level")
    time.sleep(0.5)
    save(shots, "level.png", b.screenshot())


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--web", required=True, help="the browser build's folder (make web)")
    ap.add_argument("--desktop", required=True, help="the desktop executable")
    ap.add_argument("--shots", help="also write the title, level and HUD pictures here")
    args = ap.parse_args()
    for f in ("index.html", "tilecrypt.js", "tilecrypt.wasm", "tilecrypt.data"):
        if not os.path.exists(os.path.join(args.web, f)):
            sys.exit(f"browser_test: {args.web}/{f} is missing (make web)")
    server, base = serve(os.path.abspath(args.web))
    workdir = tempfile.mkdtemp(prefix="tilecrypt-web-test-")
    b = cdp.Browser(480, 852)
    ok = False
    try:
        check_start_and_title(b, base, args.shots)
        frozen = check_frozen_board(b, base, args.desktop, workdir)
        check_swipes_and_purse(b, base, frozen, args.shots)
        if args.shots:
            level_shot(b, base, args.shots)
        ok = True
    finally:
        b.quit()
        server.shutdown()
        if ok:
            shutil.rmtree(workdir, ignore_errors=True)
    print("browser_test: passed")


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, cdp.CdpError) as e:
        print(f"browser_test: FAILED: {e}", file=sys.stderr)
        sys.exit(1)
