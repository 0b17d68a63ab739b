"""Regenerate every Skyfront asset into assets/ (deterministic: fixed seeds, no timestamps).

Usage: /usr/bin/python3 tools/assets/gen.py [--out DIR] [--only art|sound|bg]
"""
import argparse
import os
import shutil
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image  # noqa: E402

import audio  # noqa: E402
import backgrounds as bgs  # noqa: E402
import bosses  # noqa: E402
import craft  # noqa: E402
import effects as fx  # noqa: E402
import ui  # noqa: E402
from lib import Canvas, empty, save_jpg, save_png  # noqa: E402
from sheets import write_sheet  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The bundled "Helvetica": the bold face, like every word drawn into the art.
FONT_SRC = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
LICENSE_SRC = "/usr/share/doc/fonts-liberation2/copyright"


# ---------------------------------------------------------------------------
# sheets
# ---------------------------------------------------------------------------

def sheet_mainlayer():
    f = {}
    f["l-menudi.png"] = ui.hud_panel(True)
    f["r-menudi.png"] = ui.hud_panel(False)
    f["jineng1.png"] = ui.round_button(70, "#c03030", ui.icon_bomb)
    f["jineng2.png"] = ui.round_button(70, "#c08010", ui.icon_bolt)
    f["jineng3.png"] = ui.round_button(55, "#1a5aa0", ui.icon_shield, height=54)
    for k in range(1, 9):
        f["hp%d.png" % k] = ui.gauge_segment(k)
    # Shown at 1.6 times around (1240, 680): the disc leaves 10 px to the screen edges.
    f["shangchengback.png"] = ui.round_button(50, "#2a6aa0", ui.icon_pause, pad=6)
    f["buji.png"] = empty_badge()
    f["cao.png"] = kill_bar_frame()
    c = Canvas(30, 30, 4)
    ui.icon_coin(c, 15, 16, 12)  # at (166, 706): 3 px below the screen's top edge
    f["qian.png"] = c.image()
    f["yun1.png"] = ui.cloud()
    f["jinggao1.png"] = ui.warning_plate()
    # 24 px tall: resting at y 443 and 563 they leave the caption between them free
    f["jinggao2.png"] = ui.hazard_stripes(484, 24)
    f["jinggao3.png"] = ui.warning_caption(False)
    f["jinggao4.png"] = ui.warning_caption(True)
    # 46 rows at (640, 59): it ends at the title-safe line 36 points up.
    c = Canvas(400, 46, 2)
    ui.label(c, (200, 24), "PRESS OK TO START", 34, "#ffffff", stroke=3, grad=("#ffffff", "#ffe080"))
    f["go_text.png"] = c.image()
    # Centred 11 points above the bottom edge: 40 rows, the baseline 24 rows down, so the
    # capitals (21 px) stand from 7 to 28 points up and the descenders stay on screen.
    c = Canvas(1000, 40, 2)
    ui.label(c, (500, 24), "Play in moderation: rest your eyes every hour", 30, "#e0e8f0", stroke=1.5,
             anchor="ms")
    f["jiankangytouxi.png"] = c.image()
    f["menu_tuichu.png"] = ui.menu_entry("EXIT", "#a03030", ui.icon_exit)
    # 120 across at (640, 97): it ends 37 points above the bottom edge.
    f["menu_kaishiyouxi.png"] = ui.ring(120, "#40d0ff", ticks=30)
    c = Canvas(60, 60, 3)
    ui.icon_play(c, 32, 30, 24)
    f["menu_kaishijiantou.png"] = c.image(outline="#04080e", rim="#40d0ff")
    f["menu_shehzi.png"] = ui.menu_entry("SETTINGS", "#3a6a9a", ui.icon_gear)
    f["menu_bangzhu.png"] = ui.menu_entry("HELP", "#3a8a5a", ui.icon_help)
    f["menu_guanyu.png"] = ui.menu_entry("ABOUT", "#6a4a9a", ui.icon_info)
    c = ui.panel(700, 450, "SETTINGS")
    ui.label(c, (300, 241), "SOUND", 40, "#ffffff")
    c.rect((440, 216, 490, 266), "#38c8ff", r=8, bevel=1.0)
    c.rect((444, 220, 486, 262), "#04080e", r=6)
    ui.label(c, (350, 396), "OK: toggle sound     BACK: close", 30, "#a0c0e0", stroke=1.5)
    f["shezhiBJ.png"] = c.image()
    # shown at 0.66: 46 px words give capitals of about 21 px on screen
    f["VIPhuoqu.png"] = ui.button(300, 90, "BUY VIP", "#d09010", size=46)
    f["duigou.png"] = ui.check_mark()
    # Centred on the 700 x 450 frame, under the title plate (from 534 points up).
    c = Canvas(640, 340, 2)
    lines = [("SKYFRONT", 48, ui.GOLD), ("Version 1.0", 30, "#ffffff"), ("", 4, "#ffffff"),
             ("A vertical shoot-'em-up for your TV:", 30, "#d0e0f0"),
             ("fly, fight, collect coins and", 30, "#d0e0f0"),
             ("upgrade across nine stages.", 30, "#d0e0f0"), ("", 4, "#ffffff"),
             ("Press OK to close", 30, "#80c8ff")]
    y = 34
    for t, s, col in lines:
        if t:
            ui.label(c, (320, y), t, s, col, stroke=1.5)
        y += s + 12
    f["gy.png"] = c.image()
    f["cj01.png"] = ui.ring(200, "#38c8ff", ticks=36, solid=True)
    f["cj02.png"] = start_button()
    f["cj03.png"] = ui.round_button(150, "#d09010", lambda c, x, y, r: ui.label(c, (x, y + 2), "GO", int(r * 1.3),
                                                                                "#ffffff", stroke=3))
    f["cj04.png"] = ui.side_ornament()
    f["suo.png"] = ui.padlock()
    # At (62, 36) on the stage select, under the bottom frame's left console (which is
    # drawn over it): vent slots in the console's own colours, so nothing shows through.
    c = Canvas(100, 44, 2)
    for k in range(5):
        c.rect((10 + k * 17, 8, 20 + k * 17, 36), "#0a1424", r=4, alpha=0.9)
    f["v1.png"] = c.image()
    f["t01.png"] = ui.level_segment(False, "#ffc830")
    f["t02.png"] = ui.level_segment(True, "#40e0ff")
    f["back.png"] = ui.round_button(60, "#2a5a8a", ui.icon_back)
    f["tou.png"] = ui.frame_bar(1280, 132, True)
    f["touxia.png"] = ui.frame_bar(1280, 216, False)
    f["xuanguanka.png"] = ui.title_plate(360, 60, "SELECT STAGE")
    f["dizui01.png"] = ui.pedestal("#2a8a6a")
    f["dizui02.png"] = ui.pedestal("#b08020")
    f["dizui03.png"] = ui.pedestal("#2a5ab0")
    f["xuanzeguangshu.png"] = ui.light_beam()
    f["xuanzhanji.png"] = ui.title_plate(360, 60, "SELECT FIGHTER")
    f["vip1.png"] = ui.button(120, 60, "VIP", "#d09010", size=32)
    f["jiantou.png"] = ui.arrow(60, 60)
    f["goumaichenggong.png"] = ui.notice(400, 100, "VIP MEMBERSHIP BOUGHT", sub="Enemies now have half hit points")
    f["tc.png"] = empty(16, 16)
    f["btn_LvUpp.png"] = ui.button(176, 64, "UPGRADE", "#20a050", size=30)
    f["manji.png"] = ui.button(176, 64, "MAX", "#606870", text_col="#e0e0e0", size=30)
    f["lv_dengJiXianYou1.png"] = ui.level_segment(True, "#ffc830")
    f["lv_dengJiXianYou.png"] = ui.level_segment(True, "#40e0ff")
    for k in range(4):
        f["sd%d.png" % (k + 1)] = ui.segmented_strip(k)
    f["huolituijian.png"] = ui.title_plate(360, 60, "UPGRADE FIGHTER")
    f["jinbibuzhu.png"] = ui.notice(300, 80, "NOT ENOUGH COINS", color="#ff6060")
    f["fanpanjiangli.png"] = ui.title_plate(500, 70, "PICK A CARD", color="#ffc830")
    f["panpai_fanmian.png"] = ui.card_back()
    f["panpai_zheng1.png"] = ui.card_face()
    f["panpai_xuanzhong.png"] = ui.card_mark()
    f["guang.png"] = ui.rays(200, "#ffe080")
    f["jiguanh01.png"] = fx.glow_dot(40, "#ff3080", core=0.3)
    f["jiguanh02.png"] = fx.glow_dot(40, "#ff60a0", core=0.42)
    f["meiribjha.png"] = daily_panel()
    rewards = [("coin", "500"), ("coin", "800"), ("life", "1"), ("bomb", "1"), ("life", "3"), ("bomb", "3")]
    names = ["one", "two", "three", "four", "five", "six"]
    for i, nm in enumerate(names):
        f["%sday.png" % nm] = ui.day_tile(i + 1, rewards[i])
        f["%sday1.png" % nm] = ui.day_tile(i + 1, rewards[i], covered=True)
    for k in range(3):
        f["dayhuo%d.png" % (k + 1)] = ui.day_marker(k)
    f["lingqumenu2.png"] = ui.button(250, 82, "CLAIM", "#20a050")
    c = Canvas(250, 82, 2)
    c.rect((6, 6, 244, 76), "#ffffff", r=30, alpha=0.35)
    c.rect((14, 10, 236, 38), "#ffffff", r=14, alpha=0.35)
    f["lingqumenu1.png"] = c.image()
    f["huoquchenggong.png"] = ui.notice(400, 100, "REWARD CLAIMED!")
    c = ui.panel(700, 480, "VIP MEMBERSHIP", trim=ui.GOLD)
    for i, (t, col) in enumerate([("Every enemy starts with", "#ffffff"), ("HALF ITS HIT POINTS", ui.GOLD),
                                  ("for as long as you play.", "#ffffff"), ("Needs more than 30000 coins", "#a0e0ff")]):
        ui.label(c, (350, 165 + i * 58), t, 36 if i == 1 else 30, col, stroke=2)
    ui.label(c, (350, 440), "BACK: CLOSE", 30, "#a0c0e0", stroke=2)
    f["VIPBJ.png"] = c.image()
    f["viptext1.png"] = ui.notice(400, 100, "BECOME A VIP FIRST", color="#ffc830")
    f["viptext2.png"] = ui.notice(400, 100, "ALREADY A VIP MEMBER", color="#ffc830")
    return f


def empty_badge():
    """buji.png: the pulsing "out of stock" badge. It is centred on the bomb button's upper rim
    (and on the middle of the armour button), so it is a flat 56 x 20 pill that hides as little
    of the button as a legible word allows."""
    # 84 x 30: the word in 20 px capitals; at (44, 135) the pill stays 2 px off the left edge.
    w, h = 84, 30
    c = Canvas(w, h, 4)
    c.rect((0.5, 0.5, w - 0.5, h - 0.5), "#4a0808", r=h / 2 - 0.5, bevel=0.8, blur=1)
    c.rect((2, 2, w - 2, h - 2), "#d02020", r=h / 2 - 2, bevel=1.0, blur=1.5, grad=("#ff6a5a", "#a01010"))
    c.rect((8, 3, w - 8, 10), "#ffffff", r=3, alpha=0.2)
    ui.squeeze_label(c, (w / 2, h / 2 + 0.5), "EMPTY", 28, "#ffffff", max_w=w - 12, stroke=1.5,
                     stroke_color="#3a0000")
    return c.image()


def kill_bar_frame():
    """cao.png, centred at (151, 690), so it covers x 11..291 and y 662..718 of the screen.

    The top band (rows 0..28) stays clear: the coin icon (166, 706) and the coin counter sit on
    it. The bottom band is a plate with the caption left of the trough (x 4..66) and the trough
    (x 70..276, rows 33..52, i.e. screen 81..287 x 666..685) around the kill-ratio fill that the
    game draws over it from (83, 668), 202 x 13 at full width.
    """
    c = Canvas(280, 56, 2)
    c.rect((1, 29, 279, 55.5), "#38c8ff", r=9, alpha=0.92, bevel=1.0, blur=1.5)
    c.rect((3, 31, 277, 53.5), "#04080e", r=7, alpha=0.86, grad=("#12243a", "#04080e"))
    # A reticle, not a word: the band is 27 px high, too low for a word a TV viewer can read.
    cx, cy = 36, 42.5
    for r_out, col in ((10.5, "#06101c"), (9, "#a0ffb0")):
        c.circle(cx, cy, r_out, col)
        c.circle(cx, cy, r_out - (3.5 if col == "#06101c" else 2), "#04080e")
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        p0 = (cx + dx * 4, cy + dy * 4)
        p1 = (cx + dx * 13, cy + dy * 13)
        c.line([p0, p1], 4.2, "#06101c")
        c.line([p0, p1], 2.2, "#a0ffb0")
    c.circle(cx, cy, 2, "#ff6060")
    # trough: a dark slot with a thin rim; quarter ticks show through until the fill covers them
    c.rect((70, 33, 276, 52), "#1a5a78", r=5)
    c.rect((71.2, 34.2, 274.8, 50.8), "#000000", r=4, grad=("#000000", "#0a1a28"))
    for k in (1, 2, 3):
        x = 72 + 202 * k / 4
        c.rect((x - 0.6, 38, x + 0.6, 48), "#38c8ff", alpha=0.35)  # inside the fill's rows 37..50
    return c.image()


def sheet_pzd():
    f = {}
    f["dm1.png"] = fx.bullet("#a0ffa0")
    f["dm41.png"] = fx.bullet("#ffd040")
    f["dm43.png"] = fx.bullet("#ff9020", strong=True)
    f["dm44.png"] = fx.bullet("#60ff90")
    f["dm45.png"] = fx.bullet("#20e0a0", strong=True)
    f["dm46.png"] = fx.bullet("#60c0ff")
    f["dm47.png"] = fx.bullet("#4080ff", strong=True)
    f["nzd3.png"] = fx.enemy_ball()
    for k in range(3):
        f["jinbi%d.png" % (k + 1)] = fx.coin(k)
    f["danmu01.png"] = fx.missile()
    for k, im in enumerate(fx.lightning()):
        f["txdz%d.png" % (k + 1)] = im
    for k, im in enumerate(fx.laser()):
        f["jiguanh%d.png" % (k + 1)] = im
    for k in range(3):
        f["liaoji1%d.png" % (k + 1)] = craft.wingman(1, k)
        f["liaoji2%d.png" % (k + 1)] = craft.wingman(2, k)
        f["liaoji0%d.png" % (k + 1)] = craft.wingman(3, k)
    return f


def sheet_enemys():
    f = {}
    for n in craft.ENEMY_PLANES:
        f[n] = craft.enemy_plane(n)
    f["feiji7_1.png"] = craft.helicopter(0)
    f["feiji7_2.png"] = craft.helicopter(1)
    f["feiji11.png"] = craft.saucer()
    f["tanke1.png"] = craft.tank(60, 70, "#6a7a48", own_turret=True)
    f["tanke2.png"] = craft.tank(60, 70, "#7a6a48", ring=(30, 35, 12))
    f["tanke3.png"] = craft.tank(80, 90, "#5a6a40", heavy=True, ring=(40 - 13, 45, 15))
    f["tanke4.png"] = craft.tank(80, 90, "#6a5a40", heavy=True, ring=(40, 45 + 8, 15))
    f["tanke5.png"] = craft.tank(90, 100, "#8a7a50", heavy=True, ring=(45 - 22, 50 + 28, 16))
    f["cuan1.png"] = craft.boat(60, 120, "#6a7480", rings=[(40, 60, 11)])
    f["cuan2.png"] = craft.boat(60, 130, "#5a6a7a", rings=[(30, 65 + 31, 12)], cabin=False)
    f["cuan3.png"] = craft.boat(70, 180, "#5a6470", rings=[(35, 90 + 40, 12), (35, 90 - 60, 12)], cabin=False)
    f["junjian1.png"] = craft.warship()
    for n, fn in bosses.BOSSES.items():
        f[n] = fn()
    for n in craft.TURRETS:
        f[n] = craft.make_turret(n)
    f["boss3_3.png"] = craft.radar_dish()
    f["boss1_men.png"] = craft.boss_door()
    return f


def sheet_bosspo(enemys):
    f = {}
    for i, k in enumerate((1, 2, 4, 5, 6, 7, 8)):
        f["boss%d1.png" % k] = bosses.wreck(enemys["boss%d.png" % k], 500 + i)
    return f


def sheet_txes():
    f = {}
    for i, im in enumerate(fx.explosion(100, 15, 31, debris=10)):
        f["OnceEffect_3_%d.png" % (i + 1)] = im
    for i, im in enumerate(fx.explosion(160, 12, 52, debris=6)):
        f["OnceEffect_5_%d.png" % (i + 1)] = im
    for i, im in enumerate(fx.explosion(220, 15, 73, debris=14, ring=True)):
        f["OnceEffect_2_%d.png" % (i + 1)] = im
    f["leibao3.png"] = fx.bomb_blast()
    for i, im in enumerate(fx.wake(60, 120, 3, 91)):
        f["bowen00%d.png" % (i + 1)] = im
    for i, im in enumerate(fx.wake(120, 300, 4, 92)):
        f["bowen0%d.png" % (i + 1)] = im
    return f


def sheet_pen():
    f = {}
    for i, im in enumerate(fx.starburst(30, 5, "#ffe060", 1, rays=4, twirl=0.8)):
        f["wjph%d.png" % (i + 1)] = im
    for k in range(3):
        f["zhaozi0%d.png" % (k + 1)] = fx.bubble(k)
    for k in range(4):
        f["d0%d.png" % (k + 1)] = fx.item("A", "#2090ff", k)
        f["b0%d.png" % (k + 1)] = fx.item("B", "#ff3030", k)
        f["p0%d.png" % (k + 1)] = fx.item("P", "#f0a010", k)
    for i, im in enumerate(fx.starburst(30, 3, "#ffd040", 2, rays=5)):
        f["zidanb0%d.png" % (i + 1)] = im
    for i, im in enumerate(fx.ring_spark(40, 3, "#ff60c0")):
        f["jiguangb0%d.png" % (i + 1)] = im
    for i, im in enumerate(fx.starburst(50, 4, "#80ff60", 3, rays=6, twirl=0.5)):
        f["daodanb0%d.png" % (i + 1)] = im
    for i, im in enumerate(fx.ring_spark(40, 5, "#60ff90")):
        f["zidanb3%d.png" % (i + 1)] = im
    for i, im in enumerate(fx.starburst(40, 5, "#60c0ff", 4, rays=6, twirl=0.7)):
        f["zidanb2%d.png" % (i + 1)] = im
    return f


SHEETS = [("mainlayer.plist", sheet_mainlayer), ("zd/pzd.plist", sheet_pzd), ("npc/enemys.plist", sheet_enemys),
          ("txes.plist", sheet_txes), ("pen.plist", sheet_pen)]


def build_sheet(item):
    path, fn = item
    frames = fn()
    return path, frames


# ---------------------------------------------------------------------------
# stand-alone pictures
# ---------------------------------------------------------------------------

def stage_lower(out, stage):
    path = os.path.join(out, "bj_%d1.jpg" % stage)
    if os.path.exists(path):
        return Image.open(path).convert("RGB")
    return bgs.render(stage)[0]


def menu_background(out, seed=1, tint=None):
    import numpy as np
    img = stage_lower(out, seed).crop((0, 400, 1280, 1120))
    arr = np.asarray(img, np.float32) / 255
    y = np.linspace(0, 1, 720, dtype=np.float32)[:, None, None]
    shade = 0.55 + 0.2 * y
    arr = arr * shade
    if tint:
        from lib import hexc
        arr = arr * 0.7 + hexc(tint)[None, None, :] * 0.3 * arr.mean(axis=2, keepdims=True) * 2
    return Image.fromarray(np.uint8(np.clip(arr, 0, 1) * 255))


def standalone(out):
    P = lambda rel: os.path.join(out, rel)  # noqa: E731
    save_png(ui.bar_fill(35, 73, "#ff6a00", "#ffe040", vertical=True), P("xulitiao.png"))
    save_png(ui.bar_fill(202, 13, "#20c060", "#a0ff80"), P("tiao.png"))
    save_png(ui.bar_fill(266, 9, "#ff2a1a", "#ffd070", edge="#1a0402"), P("bosshp.png"))
    save_png(fx.glow_dot(16, "#c0ffc0", core=0.45), P("bullet.png"))
    save_png(ui.digit_strip(21, 26, "0123456789"), P("WinOrLoseLayer/shuzi.png"))
    save_png(ui.digit_strip(21, 26, "0123456789%"), P("WinOrLoseLayer/shuzi01.png"))
    # The boss countdown is seconds and 60ths: its ':' cell reads 's', as in "22s10". That cell
    # is drawn at x 591, overlapping the seconds' last cell (to 597 or 585) and the frames'
    # first (from 605 or 615): the 's' keeps to columns 5..15 of it, between the digits.
    save_png(ui.digit_strip(22, 31, "0123456789:", color=("#ffffff", "#ff5040"), stroke_col="#300000",
                            drawn={":": "s"}, span={":": (5, 15)}), P("WinOrLoseLayer/shuzi02.png"))
    # logo on white
    c = Canvas(600, 300, 2)
    c.rect((0, 0, 600, 300), "#ffffff")
    pl = craft.player_feihuang().resize((120, 110), Image.LANCZOS)
    ui.label(c, (300, 200), "SKYFRONT", 96, "#1a4a8a", stroke=3, stroke_color="#0a1a30",
             grad=("#3a8ae0", "#0a2a60"))
    ui.label(c, (300, 262), "GAMES", 28, "#c08010", stroke=0)
    img = c.image()
    img.alpha_composite(pl, (240, 20))
    save_png(img, P("ruTeLogo.png"))
    # main menu background with title
    bg = menu_background(out, seed=1).convert("RGBA")
    c = Canvas(1280, 720, 2)
    ui.label(c, (640, 200), "SKYFRONT", 150, "#ffffff", stroke=6, stroke_color="#0a1a30",
             grad=("#ffffff", "#60c8ff"))
    ui.label(c, (640, 300), "AIR  COMBAT", 40, ui.GOLD, stroke=3)
    ov = c.image()
    bg.alpha_composite(ov)
    for im, xy in ((craft.player_huanying(), (300, 360)), (craft.player_xunlei(), (860, 380)),
                   (craft.player_feihuang(), (580, 420))):
        bg.alpha_composite(im.resize((im.width * 3 // 2, im.height * 3 // 2), Image.LANCZOS), xy)
    save_jpg(bg, P("main.jpg"))
    # help
    bg = menu_background(out, seed=5).convert("RGBA")
    c = ui.panel(1100, 620, "HOW TO PLAY")
    rows = [("ARROW KEYS", "fly your fighter - it fires on its own"),
            ("OK", "drop a bomb that clears the sky"),
            ("X / PAGE DOWN", "release the charge shot when the bar is full"),
            ("BACK", "pause the game"),
            ("ARMOUR", "the blue shield soaks up hits while it lasts"),
            ("COINS", "collect them to upgrade your fighter"),
            ("BOSS", "destroy it before the countdown runs out")]
    for i, (k, t) in enumerate(rows):
        ui.label(c, (300, 128 + i * 62), k, 30, ui.GOLD, anchor="rm", stroke=2)
        ui.label(c, (326, 128 + i * 62), t, 30, "#ffffff", anchor="lm", stroke=2)
    ui.label(c, (550, 580), "Press OK or BACK to return", 30, "#80c8ff", stroke=1.5)
    bg.alpha_composite(c.image(), (90, 50))
    save_jpg(bg, P("helpBJ.jpg"))
    # pause / about / exit panels
    save_png(ui.panel(700, 450).image(), P("buy/stopbj.png"))
    save_png(ui.title_plate(300, 60, "ABOUT"), P("buy/game_guanyu.png"))
    c = ui.panel(700, 450, "EXIT GAME", trim="#ff6060")
    ui.label(c, (350, 200), "Do you really want to quit?", 36, "#ffffff", stroke=2)
    ui.label(c, (350, 300), "OK: quit", 32, ui.GOLD, stroke=2)
    ui.label(c, (350, 350), "BACK: keep playing", 32, "#80c8ff", stroke=2)
    save_png(c.image(), P("buy/tuichubj.png"))
    save_png(ui.title_plate(300, 60, "PAUSED"), P("buy/game_zanting.png"))
    save_png(ui.button(300, 80, "CONTINUE", "#20a050"), P("buy/jixumenu.png"))
    save_png(ui.button(300, 80, "GIVE UP", "#c03030"), P("buy/fangqimenu.png"))
    # stage select
    save_jpg(stage_select_background(out), P("bj01.jpg"))
    for i, name in enumerate(["ccml", "bwxd", "hlnx", "txjc", "dpcq", "kzpx", "kydm", "mmjd", "wjms"]):
        save_png(stage_card(out, i + 1), P("xuanguan/%s.png" % name))
    save_png(ui.arrow(80, 100), P("xuanguan/xiangyou.png"))
    # plane select
    save_jpg(menu_background(out, seed=9), P("SelectScene/cjbj.jpg"))
    save_png(craft.player_feihuang(), P("SelectScene/feihuang.png"))
    save_png(craft.player_huanying(), P("SelectScene/huanying.png"))
    save_png(craft.player_xunlei(), P("SelectScene/xunlei.png"))
    for fn, name, sub, col in (("fhzj", "PHOENIX", "lightning beam", "#ffc830"),
                               ("hyzj", "PHANTOM", "homing missiles", "#60f0a0"),
                               ("xlzj", "THUNDER", "heavy laser", "#60b0ff")):
        # Centred at (298, 66): 84 rows, the plate in the top 72 so it ends on the
        # title-safe line 36 points up; the name's capitals 27 px, the weapon's 21 px.
        c = Canvas(440, 84, 2)
        c.poly([(20, 2), (436, 2), (420, 70), (4, 70)], "#0a1424", alpha=0.88)
        c.line([(20, 2), (436, 2)], 3, col)
        c.line([(4, 70), (420, 70)], 3, col)
        ui.label(c, (220, 22), name, 38, col, stroke=3)
        ui.label(c, (220, 53), sub.upper(), 30, "#ffffff", stroke=2)
        save_png(c.image(), P("SelectScene/%s.png" % fn))
    # At (1136, 55): 160 wide so it ends on the title-safe line 64 points from the right.
    save_png(ui.button(160, 80, "LAUNCH", "#e06010", size=32), P("SelectScene/cjzd.png"))
    # upgrade screen
    save_jpg(upgrade_background(out), P("shengjibg.jpg"))
    save_png(empty(16, 16), P("PopupLayer/bczd1.png"))
    # 96 px: the card flip shows it at 96 px (its item at 1.6 over an image at 1 / 1.6), the
    # VIP panel at its own size
    save_png(ui.round_button(96, "#c03030", ui.icon_exit), P("PopupLayer/shangchengback.png"))
    save_jpg(card_table(), P("fanpaibj.jpg"))
    # result panel
    c = Canvas(700, 120, 2)
    c.poly([(40, 10), (660, 10), (698, 110), (2, 110)], "#ff5040", bevel=1.0)
    c.poly([(46, 16), (654, 16), (690, 104), (10, 104)], "#3a0c10", grad=("#6a1a20", "#200608"))
    save_png(c.image(), P("WinOrLoseLayer/bg_01.png"))
    c = ui.panel(700, 400, trim="#ff5040", fill="#1a1424")
    # The figures are this battle's reward; the coins picked up in flight are already banked.
    for t, y in (("KILL RATE", 160), ("STAGE REWARD", 200), ("CLEAR BONUS", 240)):
        ui.label(c, (290, y), t, 31, "#ffffff", anchor="rm", stroke=2)
    ui.label(c, (350, 292), "COINS YOU PICKED UP ARE KEPT", 30, "#a0d8ff", stroke=2)
    save_png(c.image(), P("WinOrLoseLayer/bg_02.png"))
    for word, fn in (("GAME", "shi"), ("OVER", "bai")):
        save_png(condensed_word(word, 80, 80), P("WinOrLoseLayer/%s.png" % fn))
    save_png(ui.button(240, 80, "GIVE UP", "#c03030"), P("WinOrLoseLayer/fangqi1.png"))


def start_button():
    """cj02.png: the solid start button, a play mark over the word START (capitals 21 px)."""
    c = Canvas(170, 170, 2)
    color = "#1a5a9a"
    c.circle(85, 85, 83, craft.mix_hex(color, "#000000", 0.5), bevel=1.0, blur=2)
    c.circle(85, 85, 80, color, bevel=1.4, blur=10,
             grad=(craft.mix_hex(color, "#ffffff", 0.4), craft.mix_hex(color, "#000000", 0.4)))
    c.circle(85, 85, 66, craft.mix_hex(color, "#000000", 0.55))
    ui.icon_play(c, 90, 66, 26)
    ui.label(c, (85, 118), "START", 30, "#ffffff", stroke=2)
    return c.image()


def stage_select_background(out):
    """bj01.jpg: the stage select's backdrop with the frame of its level panel.

    The panel (design x 64..246, y 324..620, image rows 100..396) names what the screen
    draws on it: four rows of 16-point segments from x 91, centred 505, 453, 401 and 349
    points up (firepower 9 levels, armour, wingmen and bomb 5), each under its name. Lit
    segments are the levels reached, the blinking ones the levels still recommended.
    """
    bg = menu_background(out, seed=2, tint="#203060").convert("RGBA")
    c = Canvas(1280, 720, 2)
    c.rect((64, 100, 246, 396), ui.CYAN, r=16, alpha=0.9, bevel=0.8)
    c.rect((67, 103, 243, 393), "#0a1424", r=14, alpha=0.88)
    ui.label(c, (155, 123), "LEVELS", 30, ui.GOLD, stroke=2)
    ui.label(c, (155, 153), "NEEDED", 30, ui.GOLD, stroke=2)
    c.rect((78, 170, 232, 172), ui.CYAN, alpha=0.5)
    for i, (name, levels) in enumerate((("POWER", 9), ("ARMOUR", 5), ("WINGMEN", 5), ("BOMB", 5))):
        cy = 720 - (505 - 52 * i)
        ui.label(c, (78, cy - 25), name, 30, "#ffffff", anchor="lm", stroke=2)
        for k in range(levels):
            x = 91 + 16 * k
            c.rect((x - 8, cy - 11, x + 8, cy + 11), "#000000", r=4, alpha=0.7)
            c.rect((x - 6, cy - 9, x + 6, cy + 9), "#2a3a50", r=3, alpha=0.9)
    bg.alpha_composite(c.image())
    return bg.convert("RGB")


def condensed_word(word, w, h):
    """The result title comes in two 80 x 80 halves 80 points apart: draw each word tall
    and squeeze it to the width, so the title reads from across the room."""
    big = Canvas(w * 5 // 2, h, 2)
    ui.label(big, (w * 5 / 4, h / 2 + 2), word, 72, "#ffffff", max_w=w * 2.25, stroke=3.5, stroke_color="#300000",
             grad=("#ffe0d0", "#ff4030"))
    return big.image().resize((w, h), Image.LANCZOS)


def upgrade_background(out):
    """shengjibg.jpg: the upgrade screen's rows, laid out around what the screen draws.

    Image rows (y down) of the five upgrade rows: the level bars at x 390.. (16-point
    pitch, 9 levels for firepower, 5 for the others), the price from x 645 with its
    baseline 14 rows under the row centre, the upgrade button centred at x 1015. The row
    name goes left of the bars; the coin counter sits at (561, 83..109).
    """
    bg = menu_background(out, seed=4, tint="#302010").convert("RGBA")
    c = Canvas(1280, 720, 2)
    # coin counter plate
    c.rect((474, 74, 694, 118), ui.GOLD, r=20, alpha=0.9, bevel=0.8)
    c.rect((477, 77, 691, 115), "#0a1424", r=18, alpha=0.92)
    ui.icon_coin(c, 497, 96, 15)
    rows = [("FIREPOWER", 9), ("ARMOUR", 5), ("WINGMEN", 5), ("BOMB", 5), ("CHARGE SHOT", 5)]
    for (name, levels), cy in zip(rows, (166, 251, 336, 421, 506)):
        c.rect((112, cy - 35, 1112, cy + 35), "#0a1424", r=16, alpha=0.82)
        c.rect((112, cy - 35, 119, cy + 35), ui.CYAN)
        c.rect((112, cy + 33, 1112, cy + 35), ui.CYAN, alpha=0.35)
        ui.label(c, (134, cy + 1), name, 30, "#ffffff", anchor="lm", stroke=2)
        # one empty slot per level, the lit and recommended segments land on them
        for k in range(levels):
            x = 397.5 + 16 * k
            c.rect((x - 8, cy - 12, x + 8, cy + 12), "#000000", r=4, alpha=0.7)
            c.rect((x - 6, cy - 10, x + 6, cy + 10), "#2a3a50", r=3, alpha=0.9)
        # price slot: coin, then the digits from x 645
        c.rect((600, cy - 14, 752, cy + 20), "#000000", r=12, alpha=0.55)
        ui.icon_coin(c, 622, cy + 3, 13)
    bg.alpha_composite(c.image())
    return bg


def daily_panel():
    """meiribjha.png, shown at (658, 368): the day tiles sit in its left half (centres at
    panel (134.5 / 215.5 / 297.5, 210 / 295)) and the claim button under them at (215.5,
    373); the right half carries the picture and the words."""
    w, h = 640, 440
    c = ui.panel(w, h, "DAILY REWARD", trim=ui.GOLD)
    # tray behind the six tiles and the button
    c.rect((84, 156, 348, 424), "#000000", r=16, alpha=0.35)
    c.rect((88, 160, 344, 342), "#04080e", r=12, alpha=0.6)
    c.line([(376, 92), (376, 410)], 2, ui.GOLD, alpha=0.5)
    # a gift box with a bow
    gx, gy = 502, 170
    c.ellipse((gx - 80, gy - 80, gx + 80, gy + 80), ui.GOLD, alpha=0.12)
    c.rect((gx - 54, gy - 12, gx + 54, gy + 60), "#c02838", r=6, bevel=1.2, blur=3, grad=("#ff5a60", "#801020"))
    c.rect((gx - 60, gy - 34, gx + 60, gy - 8), "#d83040", r=6, bevel=1.2, blur=3, grad=("#ff7070", "#a01828"))
    c.rect((gx - 10, gy - 34, gx + 10, gy + 60), ui.GOLD, bevel=1.0, grad=("#fff0a0", "#c08010"))
    for s in (-1, 1):
        c.poly([(gx, gy - 34), (gx + s * 44, gy - 70), (gx + s * 50, gy - 44), (gx + s * 12, gy - 32)], ui.GOLD,
               bevel=1.0, grad=("#fff0a0", "#c08010"))
    c.circle(gx, gy - 36, 10, "#e0a020", bevel=1.0)
    for t, y, size, col in (("COME BACK", 280, 30, ui.GOLD), ("EVERY DAY", 316, 30, ui.GOLD),
                            ("FOR BIGGER", 358, 30, "#ffffff"), ("REWARDS!", 394, 30, "#ffffff")):
        ui.label(c, (502, y), t, size, col, max_w=230, stroke=2)
    return c.image()


def card_table():
    """fanpaibj.jpg, behind the card flip: a dark violet table lit from the middle, soft gold
    rays behind the row of cards and a scatter of sparkles."""
    import numpy as np
    from lib import hexc, rng
    w, h = 1280, 720
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    dx, dy = (x - 640) / 640, (y - 380) / 420
    r = np.sqrt(dx * dx + dy * dy)
    light = np.clip(1 - r, 0, 1) ** 1.6
    col = hexc("#07050f")[None, None, :] * (1 - light[..., None]) + hexc("#2c1a4a")[None, None, :] * light[..., None]
    ang = np.arctan2(dy, dx)
    ray = ((np.cos(ang * 18) * 0.5 + 0.5) ** 6) * np.clip(1 - r * 0.9, 0, 1) * 0.12
    col = col + hexc("#ffc850")[None, None, :] * ray[..., None]
    # a felt band where the cards lie
    band = np.exp(-((y - 360) / 150) ** 4) * 0.35
    col = col * (1 - band[..., None]) + hexc("#1a2a52")[None, None, :] * band[..., None]
    R = rng(57)
    for _ in range(140):
        sx, sy = R.uniform(0, w), R.uniform(0, h)
        s = R.uniform(0.6, 2.2)
        x0, x1, y0, y1 = int(max(0, sx - 8)), int(min(w, sx + 9)), int(max(0, sy - 8)), int(min(h, sy + 9))
        d = ((x[y0:y1, x0:x1] - sx) ** 2 + (y[y0:y1, x0:x1] - sy) ** 2) / (s * s)
        col[y0:y1, x0:x1] += hexc("#fff0c0")[None, None, :] * (np.exp(-d) * R.uniform(0.2, 0.6))[..., None]
    return Image.fromarray(np.uint8(np.clip(col, 0, 1) * 255))


def stage_card(out, stage):
    lower = stage_lower(out, stage)
    pic = lower.crop((0, 300, 1280, 1214)).resize((400, 286), Image.LANCZOS).convert("RGBA")
    c = Canvas(420, 300, 2)
    c.rect((0, 0, 420, 300), "#38c8ff", r=16, bevel=1.0)
    c.rect((5, 5, 415, 295), "#000000", r=12)
    frame = c.image()
    mask = Image.new("L", (400, 286), 0)
    from PIL import ImageDraw
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, 399, 285), radius=10, fill=255)
    frame.paste(pic, (10, 7), mask)
    # The card is shown at scale 1.7 around (640, 360) and the start ring covers it from
    # card row 253 down, so the stage number and name sit above that.
    c = Canvas(420, 300, 2)
    c.rect((10, 180, 410, 248), "#000000", alpha=0.6)
    c.rect((10, 180, 410, 182), "#38c8ff", alpha=0.8)
    ui.label(c, (210, 196), "STAGE %d" % stage, 20, ui.GOLD, stroke=2)
    ui.label(c, (210, 227), bgs.NAMES[stage - 1], 28, "#ffffff", max_w=380, stroke=2.5)
    frame.alpha_composite(c.image())
    return frame


def background_job(stage):
    lower, upper = bgs.render(stage)
    return stage, lower, upper


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--only", choices=["art", "sound", "bg", "all"], default="all")
    args = ap.parse_args()
    out = args.out
    os.makedirs(out, exist_ok=True)
    with ProcessPoolExecutor(max_workers=min(12, os.cpu_count() or 2)) as ex:
        jobs = []
        if args.only in ("sound", "all"):
            jobs += [ex.submit(audio.make_effect, n, out) for n in audio.EFFECTS]
            jobs += [ex.submit(audio.make_music, n, out) for n in audio.MUSIC]
        if args.only in ("bg", "all"):
            bg_jobs = [ex.submit(background_job, s) for s in range(1, 10)]
        if args.only in ("art", "all"):
            sheet_jobs = [ex.submit(build_sheet, s) for s in SHEETS]
            for j in sheet_jobs:
                path, frames = j.result()
                write_sheet(frames, os.path.join(out, path), save_png)
                if path == "npc/enemys.plist":
                    write_sheet(sheet_bosspo(frames), os.path.join(out, "npc/bosspo.plist"), save_png)
                print("sheet", path, len(frames), "frames", flush=True)
        if args.only in ("bg", "all"):
            for j in bg_jobs:
                s, lower, upper = j.result()
                save_jpg(lower, os.path.join(out, "bj_%d1.jpg" % s))
                save_jpg(upper, os.path.join(out, "bj_%d2.jpg" % s))
            print("backgrounds done", flush=True)
        if args.only in ("art", "all"):
            standalone(out)
        for j in jobs:
            j.result()
    if args.only in ("art", "all"):
        os.makedirs(os.path.join(out, "fonts"), exist_ok=True)
        shutil.copyfile(FONT_SRC, os.path.join(out, "fonts", "helvetica.ttf"))
        shutil.copyfile(LICENSE_SRC, os.path.join(out, "fonts", "helvetica.LICENSE.txt"))
    print("done:", out)


if __name__ == "__main__":
    main()
