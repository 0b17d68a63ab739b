package com.Qantor;

import java.io.File;
import java.util.Random;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.locks.LockSupport;

/**
 * libskyfront.so called the way a TV host calls it: remote keys and touches on one Java
 * thread at random moments, frames on two others, stops and restarts on a fourth, and
 * screenshots now and then. Passes when the process survives, no call throws, and the
 * game still runs frames at the end.
 *
 * Usage: java -Dskyfront.library=LIB -cp CLASSES com.Qantor.ThreadDriver ASSET_DIR WORK_DIR [EVENTS]
 */
public final class ThreadDriver {
    private ThreadDriver() {}

    private static void key(int k) {
        switch (k) {
        case 0: JniTestHelper.KeyUp1(); break;
        case 1: JniTestHelper.KeyDown1(); break;
        case 2: JniTestHelper.KeyLeft1(); break;
        case 3: JniTestHelper.KeyRight1(); break;
        case 4: JniTestHelper.KeyUp2(); break;
        case 5: JniTestHelper.KeyDown2(); break;
        case 6: JniTestHelper.KeyLeft2(); break;
        case 7: JniTestHelper.KeyRight2(); break;
        case 8: JniTestHelper.KeyEnter(); break;
        case 9: JniTestHelper.KeyBack(); break;
        case 10: JniTestHelper.KeyMenu(); break;
        case 11: JniTestHelper.KeyYinUp(); break;
        case 12: JniTestHelper.KeyYinDown(); break;
        default: JniTestHelper.KeyShouB(); break;
        }
    }

    private static void pauseMicros(Random rng, int max) {
        LockSupport.parkNanos(rng.nextInt(max) * 1000L);
    }

    public static void main(String[] args) throws Exception {
        final String assets = args[0];
        final File work = new File(args[1]);
        final long events = args.length > 2 ? Long.parseLong(args[2]) : 100000;
        work.mkdirs();
        final String store = new File(work, "profile.sqlite").getPath();
        for (String s : new String[] {"", "-wal", "-shm"}) new File(store + s).delete();
        GameHost.load();
        if (!GameHost.nativeStart(assets, store)) {
            System.out.println("FAIL nativeStart");
            System.exit(1);
        }
        GameHost.nativeSetRendering(false);

        final AtomicBoolean done = new AtomicBoolean(false);
        final AtomicLong frames = new AtomicLong(), restarts = new AtomicLong(), shots = new AtomicLong(),
                         keys = new AtomicLong(), touches = new AtomicLong();
        final Throwable[] thrown = new Throwable[1];

        Thread input = new Thread(() -> {
            Random rng = new Random(1);
            try {
                for (long i = 0; i < events; i++) {
                    int r = rng.nextInt(1000);
                    if (r < 200) {
                        GameHost.nativeTouch(r % 4, rng.nextInt(1480) - 100, rng.nextInt(920) - 100);
                        touches.incrementAndGet();
                    } else {
                        key(rng.nextInt(14));
                        keys.incrementAndGet();
                    }
                    if (r == 999) {
                        GameHost.nativePause();
                        GameHost.nativeResume();
                    }
                    if (r % 8 == 0) pauseMicros(rng, 60);
                }
            } catch (Throwable t) {
                thrown[0] = t;
            }
            done.set(true);
        }, "remote-keys");
        Runnable framer = () -> {
            Random rng = new Random(Thread.currentThread().getName().hashCode());
            try {
                while (!done.get()) {
                    GameHost.nativeFrame();
                    long n = frames.incrementAndGet();
                    if (n % 700 == 0) {
                        GameHost.nativeSetRendering(true);
                        GameHost.nativeFrame();
                        File f = new File(work, Thread.currentThread().getName() + ".png");
                        if (GameHost.nativeScreenshot(f.getPath())) shots.incrementAndGet();
                        GameHost.nativeSetRendering(false);
                    }
                    if (rng.nextInt(4) == 0) pauseMicros(rng, 300);
                }
            } catch (Throwable t) {
                thrown[0] = t;
            }
        };
        Thread frames1 = new Thread(framer, "render-1"), frames2 = new Thread(framer, "render-2");
        Thread stopper = new Thread(() -> {
            Random rng = new Random(4);
            try {
                while (!done.get()) {
                    Thread.sleep(40 + rng.nextInt(120));
                    GameHost.nativeStop();
                    Thread.sleep(rng.nextInt(5));
                    if (GameHost.nativeStart(assets, store)) restarts.incrementAndGet();
                    GameHost.nativeSetRendering(false);
                }
            } catch (Throwable t) {
                thrown[0] = t;
            }
        }, "stopper");
        for (Thread t : new Thread[] {input, frames1, frames2, stopper}) t.start();
        for (Thread t : new Thread[] {input, frames1, frames2, stopper}) t.join();

        int before = GameHost.nativeScreenId();
        for (int i = 0; i < 10; i++) GameHost.nativeFrame();
        System.out.println(keys.get() + " keys and " + touches.get() + " touches from one Java thread; " + frames.get()
                           + " frames on two; " + restarts.get() + " stops and restarts; " + shots.get()
                           + " screenshots; screen " + before);
        GameHost.nativeStop();
        boolean ok = thrown[0] == null && keys.get() + touches.get() == events && frames.get() > 100
                     && restarts.get() > 0;
        if (thrown[0] != null) System.out.println("FAIL a call threw: " + thrown[0]);
        System.out.println(ok ? "ThreadDriver: all checks passed" : "FAIL ThreadDriver");
        System.exit(ok ? 0 : 1);
    }
}
