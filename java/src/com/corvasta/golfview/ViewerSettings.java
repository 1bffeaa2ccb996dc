package com.corvasta.golfview;

/**
 * The settings a {@link GolfView.Builder} gathers, with their setters; generic so that each setter
 * returns the builder itself and a chain keeps its type.
 *
 * @param <B> the builder
 */
abstract class ViewerSettings<B extends ViewerSettings<B>> {
    String privateKeyXml;
    int width;
    int height;
    boolean drawOffscreen;
    String fontPath;
    boolean trueShape;
    boolean presentNewPicturesOnly;
    boolean golferView;
    boolean elevationAids;
    GolfView.Listener listener;

    ViewerSettings() {}

    abstract B self();

    /**
     * @param privateKeyXml the viewer's RSA private key in XML key-value form, or null (the
     *     default): encrypted courses then fail to load
     * @return this builder
     */
    public B privateKeyXml(String privateKeyXml) {
        this.privateKeyXml = privateKeyXml;
        return self();
    }

    /**
     * @param width the drawing surface's width in pixels, 1 to 16384; 0 with height 0 (the
     *     default) for 1280 x 720
     * @param height its height in pixels, 1 to 16384
     * @return this builder
     */
    public B size(int width, int height) {
        this.width = width;
        this.height = height;
        return self();
    }

    /**
     * @param drawOffscreen draw every frame off screen, for {@link GolfView#snapshot}
     *     without a surface
     * @return this builder
     */
    public B drawOffscreen(boolean drawOffscreen) {
        this.drawOffscreen = drawOffscreen;
        return self();
    }

    /**
     * @param fontPath a TrueType font for every text, or null (the default) for the
     *     built-in one; one that cannot be read fails {@link GolfView.Builder#build}
     * @return this builder
     */
    public B fontPath(String fontPath) {
        this.fontPath = fontPath;
        return self();
    }

    /**
     * @param trueShape holes in their true shapes; by default the view's east-west axis is
     *     at the equator's scale, which stretches holes east-west by 1 / cos(latitude)
     *     (distances are right either way)
     * @return this builder
     */
    public B trueShape(boolean trueShape) {
        this.trueShape = trueShape;
        return self();
    }

    /**
     * @param presentNewPicturesOnly a frame whose picture the surface already shows
     *     presents nothing (no copy, no buffer swap), for hosts that pace their frames with
     *     a display link (Choreographer) and whose surface keeps its picture, as Android's
     *     do; by default every frame presents
     * @return this builder
     */
    public B presentNewPicturesOnly(boolean presentNewPicturesOnly) {
        this.presentNewPicturesOnly = presentNewPicturesOnly;
        return self();
    }

    /**
     * @param golferView the golfer's view: each hole's start view shows the whole hole from
     *     behind its tee, fitted to the surface in landscape and portrait, with a flag that
     *     stands out, only the hole's own hazards labelled and no label over another;
     *     implies trueShape
     * @return this builder
     */
    public B golferView(boolean golferView) {
        this.golferView = golferView;
        return self();
    }

    /**
     * @param elevationAids elevation aids: every distance label also shows what the shot plays
     *     like, the distance plus the rise to the target, and {@link GolfView.HoleInfo} gives
     *     those numbers; off by default, when nothing of them is drawn or computed (the
     *     preferences' ElevationAids turns them on too)
     * @return this builder
     */
    public B elevationAids(boolean elevationAids) {
        this.elevationAids = elevationAids;
        return self();
    }

    /**
     * @param listener the viewer's listener from its first answer on, or null (the
     *     default); {@link GolfView#setListener} changes it later
     * @return this builder
     */
    public B listener(GolfView.Listener listener) {
        this.listener = listener;
        return self();
    }
}
