package com.corvasta.golfview;

/** The native viewer and its freeing, apart from the GolfView so that it can be collected. */
final class NativeViewer implements Runnable {
    private final long handle;

    NativeViewer(long handle) {
        this.handle = handle;
    }

    @Override
    public void run() {
        GolfView.nativeDestroy(handle);
    }
}
