package com.Qantor;

import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * Integration check of libskyfront.so in a real JVM: the library loads, every native
 * binds, the game runs frames headless, keys reach it, the main menu's Back reaches the
 * host lobby, and screenshots come out.
 *
 * Usage: java -Dskyfront.library=LIB -cp CLASSES com.Qantor.HostDriver ASSET_DIR WORK_DIR
 * Exit code 0 when every check passed, 1 otherwise.
 */
public final class HostDriver {
    private static final List<String> failures = new ArrayList<>();

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures.add(what);
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) GameHost.nativeFrame();
    }

    // Every key entry once; binding a missing symbol throws UnsatisfiedLinkError.
    private static void allKeys() {
        JniTestHelper.KeyUp1();
        JniTestHelper.KeyDown1();
        JniTestHelper.KeyLeft1();
        JniTestHelper.KeyRight1();
        JniTestHelper.KeyUp2();
        JniTestHelper.KeyDown2();
        JniTestHelper.KeyLeft2();
        JniTestHelper.KeyRight2();
        JniTestHelper.KeyEnter();
        JniTestHelper.KeyBack();
        JniTestHelper.KeyMenu();
        JniTestHelper.KeyYinUp();
        JniTestHelper.KeyYinDown();
        JniTestHelper.KeyShouB();
    }

    private static BufferedImage shot(File dir, String name) throws Exception {
        File f = new File(dir, name);
        boolean saved = GameHost.nativeScreenshot(f.getPath());
        check(saved && f.isFile() && f.length() > 0, "screenshot " + name + " written");
        if (!f.isFile()) return null;
        BufferedImage img = ImageIO.read(f);
        check(img != null && img.getWidth() == 1280 && img.getHeight() == 720, name + " is a 1280 x 720 PNG");
        return img;
    }

    // Share of a 64 x 36 grid of sample points where two pictures differ.
    private static double differingShare(BufferedImage a, BufferedImage b) {
        int differ = 0, total = 0;
        for (int y = 10; y < 720; y += 20) {
            for (int x = 10; x < 1280; x += 20) {
                total++;
                if (a.getRGB(x, y) != b.getRGB(x, y)) differ++;
            }
        }
        return (double) differ / total;
    }

    private static boolean isWhite(int rgb) {
        int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
        return r > 245 && g > 245 && b > 245;
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: HostDriver ASSET_DIR WORK_DIR");
            System.exit(2);
        }
        String assets = args[0];
        File work = new File(args[1]);
        work.mkdirs();
        File store = new File(work, "profile.sqlite");
        for (String suffix : new String[] {"", "-wal", "-shm"}) Files.deleteIfExists(new File(store.getPath() + suffix).toPath());

        try {
            GameHost.load();
            check(true, "libskyfront.so loaded");
            // Before start-up every entry is bound and does nothing.
            allKeys();
            GameHost.nativeFrame();
            check(true, "all fourteen key entries bound; calls before start-up are ignored");

            check(GameHost.nativeStart(assets, store.getPath()), "nativeStart");
            frames(30);
            BufferedImage logo = shot(work, "logo.png");
            if (logo != null) {
                check(isWhite(logo.getRGB(10, 10)) && isWhite(logo.getRGB(1270, 710)), "logo screen is white at the corners");
            }
            // Keys during the logo do nothing and the logo still hands over on time.
            allKeys();
            frames(100); // 130 frames: the logo's two seconds are over
            BufferedImage menu = shot(work, "menu.png");
            if (logo != null && menu != null) {
                check(differingShare(logo, menu) > 0.05, "the logo was replaced after two seconds");
            }

            // File names reach the library as real UTF-8 (not JNI's modified UTF-8): the
            // picture is found under the very name Java gave it.
            File named = new File(work, "t\u00e9st\uD83D\uDE00.png");
            named.delete();
            check(GameHost.nativeScreenshot(named.getPath()) && named.isFile() && named.length() > 0,
                  "a screenshot named " + named.getName() + " is written under that name");
            // A device that takes no bytes, and a folder that does not exist: reported failures.
            if (new File("/dev/full").exists()) {
                check(!GameHost.nativeScreenshot("/dev/full"), "a screenshot to /dev/full reports failure");
            }
            File nowhere = new File(work, "no-such-folder/shot.png");
            check(!GameHost.nativeScreenshot(nowhere.getPath()) && !nowhere.exists(),
                  "a screenshot into a missing folder reports failure");

            // Background: no frames advance; foreground again.
            GameHost.nativePause();
            frames(5);
            GameHost.nativeResume();
            frames(5);

            // The main menu's Back asks the host for its lobby; the game stays on the menu.
            int before = JniTestHelper.lobbyCalls();
            JniTestHelper.KeyBack();
            frames(2);
            check(JniTestHelper.lobbyCalls() == before + 1, "KeyBack on the main menu called andiordDaTing once");

            // Reveal the menu, then touch its exit item (440, 97): the lobby again.
            JniTestHelper.KeyEnter();
            frames(30);
            GameHost.nativeTouch(0, 440, 97);
            frames(1);
            GameHost.nativeTouch(2, 440, 97);
            frames(2);
            check(JniTestHelper.lobbyCalls() == before + 2, "touching the menu's exit item called andiordDaTing");

            GameHost.nativeStop();
            allKeys();
            GameHost.nativeFrame();
            check(true, "stopped; later calls are ignored");
        } catch (UnsatisfiedLinkError e) {
            check(false, "native library or symbol: " + e);
        }

        if (failures.isEmpty()) {
            System.out.println("HostDriver: all checks passed");
            System.exit(0);
        }
        System.out.println("HostDriver: " + failures.size() + " check(s) failed");
        System.exit(1);
    }
}
