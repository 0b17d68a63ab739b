package e2e;

import com.Qantor.GameHost;
import com.Qantor.JniTestHelper;
import java.io.BufferedReader;
import java.io.File;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.time.LocalDate;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/**
 * One stage, end to end, in a real JVM against libskyfront.so: logo, menu, start, the
 * day's reward, stage 1, plane select, one upgrade bought, the battle with a pause and
 * continue, the win (test assists on: autopilot and invincibility, firepower one level
 * below the top), the card flip, the stage select with stage 2 open, Back to the menu,
 * and Back to the host's lobby. The store file is read with the sqlite3 program after
 * every step that writes; a screenshot is taken at every step.
 *
 * Usage: java -Dskyfront.library=LIB -cp CLASSES e2e.Journey ASSET_DIR WORK_DIR [SQLITE3]
 */
public final class Journey {
    private static final List<String> failures = new ArrayList<>();
    private static File work;
    private static File store;
    private static String sqlite3 = "sqlite3";
    private static long frame = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures.add(what);
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) {
            GameHost.nativeFrame();
            frame++;
        }
    }

    // Runs frames until the screen id is `id`; false after `max` frames.
    private static boolean waitFor(int id, int max) {
        for (int i = 0; i < max; i++) {
            if (GameHost.nativeScreenId() == id) return true;
            frames(1);
        }
        return GameHost.nativeScreenId() == id;
    }

    private static void expectScreen(int id, int max, String what) {
        boolean ok = waitFor(id, max);
        check(ok, what + " (screen id " + id + ", now " + GameHost.nativeScreenId() + ", frame " + frame + ")");
        if (!ok) finish(); // the rest of the journey depends on it
    }

    private static void shot(String name) {
        File f = new File(work, name + ".png");
        check(GameHost.nativeScreenshot(f.getPath()) && f.length() > 0, "screenshot " + f.getName());
    }

    // An arrow as the remote sends it: pressed, then released.
    private static void right() {
        JniTestHelper.KeyRight1();
        JniTestHelper.KeyRight2();
    }

    private static void up() {
        JniTestHelper.KeyUp1();
        JniTestHelper.KeyUp2();
    }

    // ---- the store file, through the sqlite3 program ----
    private static List<String> sql(String statement, boolean readOnly) {
        List<String> cmd = new ArrayList<>();
        cmd.add(sqlite3);
        cmd.add("-batch");
        cmd.add("-noheader");
        if (readOnly) cmd.add("-readonly");
        cmd.add(store.getPath());
        cmd.add(statement);
        List<String> lines = new ArrayList<>();
        try {
            Process p = new ProcessBuilder(cmd).redirectErrorStream(true).start();
            try (BufferedReader r = new BufferedReader(new InputStreamReader(p.getInputStream(), StandardCharsets.UTF_8))) {
                for (String l; (l = r.readLine()) != null;) lines.add(l);
            }
            int rc = p.waitFor();
            if (rc != 0) {
                check(false, "sqlite3 " + statement + " -> exit " + rc + " " + lines);
                lines.clear();
            }
        } catch (Exception e) {
            check(false, "sqlite3 could not run: " + e);
        }
        return lines;
    }

    private static Map<String, Long> onDisk() {
        Map<String, Long> out = new TreeMap<>();
        for (String l : sql("SELECT key || '=' || value FROM settings ORDER BY key;", true)) {
            int eq = l.indexOf('=');
            if (eq > 0) out.put(l.substring(0, eq), Long.parseLong(l.substring(eq + 1)));
        }
        return out;
    }

    private static long v(Map<String, Long> m, String key) {
        Long x = m.get(key);
        return x == null ? 0 : x;
    }

    private static void expectKey(Map<String, Long> m, String key, long want, String when) {
        check(v(m, key) == want, when + ": \"" + key + "\" is " + want + " on disk (" + v(m, key) + ")");
    }

    private static void finish() {
        try {
            GameHost.nativeStop();
        } catch (Throwable t) {
            // already stopped or never started
        }
        if (failures.isEmpty()) {
            System.out.println("Journey: all checks passed (" + frame + " frames)");
            System.exit(0);
        }
        System.out.println("Journey: " + failures.size() + " check(s) failed");
        System.exit(1);
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: Journey ASSET_DIR WORK_DIR [SQLITE3]");
            System.exit(2);
        }
        String assets = args[0];
        work = new File(args[1]);
        if (args.length > 2) sqlite3 = args[2];
        work.mkdirs();
        store = new File(work, "profile.sqlite");
        for (String suffix : new String[] {"", "-wal", "-shm"}) Files.deleteIfExists(new File(store.getPath() + suffix).toPath());

        // A profile that makes the win certain: every level at the top except firepower,
        // which the journey buys, and coins for it.
        sql("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                + "INSERT INTO settings VALUES ('HL_LV', 8), ('HJ_LV', 5), ('LJ_LV', 5), ('DZ_LV', 5), ('XL_LV', 5),"
                + " ('jinbi_num', 20000);", false);
        Map<String, Long> s = onDisk();
        expectKey(s, "HL_LV", 8, "prepared profile");

        GameHost.load();
        check(GameHost.nativeStart(assets, store.getPath()), "nativeStart");
        GameHost.nativeSetTestAssist(true, true);
        int lobby = JniTestHelper.lobbyCalls();

        // Launch: the logo, then the main menu after two seconds.
        frames(30);
        check(GameHost.nativeScreenId() != 6, "the logo is in front first");
        shot("01_logo");
        expectScreen(6, 200, "the main menu replaces the logo");
        check(frame >= 115 && frame <= 130, "the logo stayed about two seconds (" + frame + " frames)");
        frames(10);
        shot("02_menu");

        // Enter on the title reveals the menu; Enter on its start entry opens the stage
        // select with the day's reward over it.
        JniTestHelper.KeyEnter();
        frames(40);
        shot("03_menu_revealed");
        JniTestHelper.KeyEnter();
        expectScreen(8, 10, "start opens the stage select with the daily reward");
        frames(60);
        shot("04_daily_reward");
        Map<String, Long> beforeClaim = onDisk();
        expectKey(beforeClaim, "nowIndex", 1, "stage select built");

        JniTestHelper.KeyEnter(); // claim
        frames(2);
        Map<String, Long> claimed = onDisk();
        LocalDate today = LocalDate.now();
        check(v(claimed, "jinbi_num") > v(beforeClaim, "jinbi_num"),
                "the claim added coins on disk (" + v(beforeClaim, "jinbi_num") + " -> " + v(claimed, "jinbi_num") + ")");
        check(v(claimed, "year") == today.getYear() && v(claimed, "month") == today.getMonthValue()
                        && v(claimed, "day") == today.getDayOfMonth(),
                "the claim stored today's date");
        expectScreen(4, 400, "the reward panel closes onto the stage select");
        frames(20);
        shot("05_stage_select");

        // Stage 1 -> plane select -> Enter, Right, Enter launches -> upgrades.
        JniTestHelper.KeyEnter();
        expectScreen(7, 10, "Enter on stage 1 opens the plane select");
        expectKey(onDisk(), "selectIndex", 1, "stage 1 chosen");
        frames(30);
        shot("06_plane_select");
        JniTestHelper.KeyEnter();
        right();
        JniTestHelper.KeyEnter();
        expectScreen(3, 300, "the launched plane leads to the upgrade screen");
        frames(30);
        shot("07_upgrades");

        Map<String, Long> beforeBuy = onDisk();
        JniTestHelper.KeyEnter(); // row 1: firepower 8 -> 9 for 9800
        frames(2);
        Map<String, Long> bought = onDisk();
        expectKey(bought, "HL_LV", 9, "firepower bought");
        check(v(bought, "jinbi_num") == v(beforeBuy, "jinbi_num") - 9800,
                "the level cost 9800 coins on disk (" + v(beforeBuy, "jinbi_num") + " -> " + v(bought, "jinbi_num") + ")");
        frames(10);
        shot("08_upgrade_bought");

        // "next" builds the battle.
        up(); // row 1 wraps to the next button
        JniTestHelper.KeyEnter();
        expectScreen(1, 30, "next opens the battle");
        frames(150);
        shot("09_battle");
        Map<String, Long> inBattle = onDisk();
        expectKey(inBattle, "fiyici_game", 1, "battle built");
        expectKey(inBattle, "pl_hp", 8, "battle built");

        // Pause: nothing moves; continue.
        JniTestHelper.KeyBack();
        check(GameHost.nativeScreenId() == 2, "Back in battle opens the pause panel");
        frames(5);
        String paused = GameHost.nativeStateHash();
        frames(60);
        check(paused.equals(GameHost.nativeStateHash()), "nothing changes during 60 paused frames");
        shot("10_pause");
        JniTestHelper.KeyEnter(); // continue (the first choice)
        check(GameHost.nativeScreenId() == 1, "Enter on continue returns to the battle");
        frames(60);
        check(!paused.equals(GameHost.nativeStateHash()), "the battle moves again after continue");

        // Fly the stage without drawing, then draw again for the card flip.
        GameHost.nativeSetRendering(false);
        long coinsAtStart = v(onDisk(), "jinbi_num");
        frames(2400);
        check(GameHost.nativeScreenId() == 1, "still in battle after 40 s (not lost)");
        long coinsMidway = v(onDisk(), "jinbi_num");
        check(coinsMidway > coinsAtStart, "coins picked up are on disk during the battle (" + coinsAtStart + " -> " + coinsMidway + ")");
        boolean won = waitFor(13, 6000);
        GameHost.nativeSetRendering(true);
        check(won, "the stage is won: the card flip replaces the battle (frame " + frame + ")");
        if (!won) finish();
        frames(30);
        shot("11_card_flip");
        Map<String, Long> afterWin = onDisk();
        expectKey(afterWin, "nowIndex", 2, "stage 1 won");

        JniTestHelper.KeyEnter(); // turn the first card
        frames(2);
        expectKey(onDisk(), "selectIndex", 2, "a card turned with Enter");
        frames(420);
        shot("12_cards_revealed");
        long prize = v(onDisk(), "jinbi_num") - v(afterWin, "jinbi_num");
        check(prize >= 100 && prize <= 600 && prize % 100 == 0, "the card's prize is on disk (" + prize + " coins)");

        JniTestHelper.KeyBack();
        expectScreen(4, 30, "Back leaves the card flip for the stage select");
        frames(30);
        shot("13_stage_select_stage2");
        expectKey(onDisk(), "nowIndex", 2, "stage 2 open on the stage select");

        JniTestHelper.KeyBack();
        expectScreen(6, 30, "Back on the stage select opens the main menu");
        frames(30);
        shot("14_menu_again");
        JniTestHelper.KeyBack();
        frames(2);
        check(JniTestHelper.lobbyCalls() == lobby + 1, "Back on the main menu called andiordDaTing");

        GameHost.nativeStop();
        List<String> integrity = sql("PRAGMA integrity_check;", true);
        check(integrity.size() == 1 && integrity.get(0).equals("ok"), "the store passes integrity_check " + integrity);
        Map<String, Long> end = onDisk();
        expectKey(end, "nowIndex", 2, "after stop");
        expectKey(end, "HL_LV", 9, "after stop");
        System.out.println("final store: " + end);
        finish();
    }
}
