# The deliberate faults of scripts/faults.sh: realistic one-line bugs in the
# product code, each applied alone to a scratch copy of the tree to see
# whether the test suite notices it.
#
#   fault(NAME FILE OLD NEW)  in FILE (framework/ or src/), replace OLD, which
#                             must occur exactly once, with NEW
#
# One-line snippets are quoted; a snippet over several lines, or holding a
# quote, is a bracket argument (its first newline is dropped). Read by
# apply.cmake, which defines fault_set() and fault().
# A fault marked Equivalent cannot change behaviour: it is kept so that every
# run reports it, MISSED, the same way.

# --- shell --- runner, clock, log, seed, exit sequence, window, callbacks,
# frame loop, pacing, display pass, frame timing, full screen, input, input
# state and the wheel, events
fault_set(shell)

# Runner and exit sequence.
# The exit broadcast goes out before the application's exit().
fault(shell-exit-broadcast-before-app-exit framework/app/ofAppRunner.cpp [[
    if (OFSAptr) OFSAptr->exit();
    ofEvents.exit.notify(nullptr, voidEventArgs);]] [[
    ofEvents.exit.notify(nullptr, voidEventArgs);
    if (OFSAptr) OFSAptr->exit();]])
# The media back-ends close after the application has finished.
fault(shell-media-close-after-app framework/app/ofAppRunner.cpp [[
    mediaExitHooks.closeSound();
    mediaExitHooks.closeMovies();
    mediaExitHooks.closeImages();
    finishApp();]] [[
    finishApp();
    mediaExitHooks.closeSound();
    mediaExitHooks.closeMovies();
    mediaExitHooks.closeImages();]])
# Running the same application again finishes (and deletes) it first.
fault(shell-rerun-finishes-same-app framework/app/ofAppRunner.cpp
  "if (OFSAptr && OFSAptr != app) finishApp();"
  "if (OFSAptr) finishApp();")
# The registration flag is never set: every ofRunApp adds another exit callback.
fault(shell-atexit-every-run framework/app/ofAppRunner.cpp [[
        atexit(ofExitCallback);
        bExitCallbackRegistered = true;]] [[
        atexit(ofExitCallback);]])
# The random seed is not drawn when the application starts.
fault(shell-run-without-seed framework/app/ofAppRunner.cpp [[
    if (bStartSeed) ofSeedRandom(startSeed);
    else ofSeedRandom();
    ofResetElapsedTimeCounter();]] [[
    ofResetElapsedTimeCounter();]])
# The clock is not restarted before setup: it counts from static initialisation.
fault(shell-run-without-clock-reset framework/app/ofAppRunner.cpp
  "    ofResetElapsedTimeCounter();  // setup sees a clock near 0\n"
  "")
# A mere prefix of an extension name counts as that extension.
fault(shell-swap-extension-prefix framework/app/ofAppGlutPlatformX11.cpp
  "if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\\0')) return true;"
  "if (p == list || p[-1] == ' ') return true;")

# Clock.
# Microseconds are rounded to the nearest millisecond instead of truncated.
fault(shell-clock-rounds-millis framework/utils/ofUtils.cpp
  "static_cast<uint32_t>(now.tv_usec / 1000)"
  "static_cast<uint32_t>((now.tv_usec + 500) / 1000)")
# Elapsed seconds divided in double precision, then rounded to float.
fault(shell-clock-seconds-in-double framework/utils/ofUtils.cpp
  "return static_cast<float>(ofGetElapsedTimeMillis()) / 1000.0f;"
  "return static_cast<float>(ofGetElapsedTimeMillis() / 1000.0);")

# Log.
# Messages at the threshold itself are dropped.
fault(shell-log-threshold-exclusive framework/utils/ofUtils.cpp
  "if (level < currentLogLevel) return;"
  "if (level <= currentLogLevel) return;")
# The fatal level loses its prefix.
fault(shell-log-fatal-without-prefix framework/utils/ofUtils.cpp
  "level <= OF_FATAL_ERROR"
  "level < OF_FATAL_ERROR")

# Random seed.
# The process id is left out of the seed.
fault(shell-seed-without-pid framework/utils/ofMath.cpp [[
    uint32_t seed = static_cast<uint32_t>(now.tv_sec) ^ static_cast<uint32_t>(now.tv_usec) ^
                    static_cast<uint32_t>(getpid());]] [[
    uint32_t seed = static_cast<uint32_t>(now.tv_sec) ^ static_cast<uint32_t>(now.tv_usec);]])

# Window creation and callbacks.
# A single-buffered window.
fault(shell-window-single-buffered framework/app/ofAppGlutPlatformX11.cpp
  "GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH"
  "GLUT_RGBA | GLUT_ALPHA | GLUT_DEPTH")
# Game mode asks for height x width.
fault(shell-game-mode-size-swapped framework/app/ofAppGlutWindow.cpp
  "w, h, kGameModeBitsPerPixel, kGameModeRefreshHz"
  "h, w, kGameModeBitsPerPixel, kGameModeRefreshHz")
# The new window keeps GL's own defaults.
fault(shell-window-without-graphic-defaults framework/app/ofAppGlutWindow.cpp [[
        ofPlatform.createWindow(w, h);
        ofSetupGraphicDefaults();]] [[
        ofPlatform.createWindow(w, h);]])
# The key-release callback is never installed.
fault(shell-keyboard-up-not-installed framework/app/ofAppGlutPlatformX11.cpp
  "    glutKeyboardUpFunc(ofAppGlutWindow::keyboard_up_cb);\n"
  "")
# Passive motion is installed as a drag.
fault(shell-passive-motion-as-drag framework/app/ofAppGlutPlatformX11.cpp
  "glutPassiveMotionFunc(ofAppGlutWindow::passive_motion_cb);"
  "glutPassiveMotionFunc(ofAppGlutWindow::motion_cb);")

# Frame loop.
# The first update runs before setup.
fault(shell-update-before-setup framework/app/ofAppGlutWindow.cpp [[
        ofAppPtr->setup();
        ofAppPtr->update();]] [[
        ofAppPtr->update();
        ofAppPtr->setup();]])
# The idle pass broadcasts update before the application's update.
fault(shell-idle-broadcast-before-app framework/app/ofAppGlutWindow.cpp [[
    if (ofAppPtr) ofAppPtr->update();
    ofEvents.update.notify(nullptr, voidEventArgs);
    ofPlatform.postRedisplay();]] [[
    ofEvents.update.notify(nullptr, voidEventArgs);
    if (ofAppPtr) ofAppPtr->update();
    ofPlatform.postRedisplay();]])

# Pacing.
# Pacing also runs before the first frame.
fault(shell-pacing-before-first-frame framework/app/ofAppGlutWindow.cpp
  "if (loop.nFrameCount != 0 && loop.bFrameRateSet) {"
  "if (loop.bFrameRateSet) {")
# A late frame is detected one millisecond early. Equivalent: at the boundary
# the wait is 0, which sleeps no more than skipping it.
fault(shell-pacing-strict-boundary framework/app/ofAppGlutWindow.cpp
  "if (loop.diffMillis <= loop.millisForFrame) {"
  "if (loop.diffMillis < loop.millisForFrame) {")
# A clock set back is not recognised: the wait grows with the jump.
fault(shell-pacing-clock-back-unguarded framework/app/ofAppGlutWindow.cpp
  "waitMillis = loop.diffMillis < 0 ? loop.millisForFrame : loop.millisForFrame - loop.diffMillis;"
  "waitMillis = loop.millisForFrame - loop.diffMillis;")
# The wait in milliseconds is passed to usleep as microseconds.
fault(shell-pacing-sleeps-microseconds framework/app/ofAppGlutPlatformX11.cpp
  "usleep(static_cast<useconds_t>(ms) * 1000u);"
  "usleep(static_cast<useconds_t>(ms));")
# NaN and infinite rates are not refused.
fault(shell-frame-rate-nan-accepted framework/app/ofAppGlutWindow.cpp
  "if (!std::isfinite(targetRate) || targetRate <= 0) {"
  "if (targetRate <= 0) {")

# Display pass.
# The first pass moves the window to the unsaved position (-1, -1).
fault(shell-first-pass-moves-window framework/app/ofAppGlutWindow.cpp
  "if (loop.nFrameCount > 0) ofPlatform.setWindowPosition(loop.nonFullScreenX, loop.nonFullScreenY);"
  "ofPlatform.setWindowPosition(loop.nonFullScreenX, loop.nonFullScreenY);")
# Only the first two frames are always cleared.
fault(shell-first-frames-cleared-two framework/app/ofAppGlutWindow.cpp
  "return bClearAuto || loop.nFrameCount <= 2;"
  "return bClearAuto || loop.nFrameCount < 2;")
# The after-drawing clear also runs with automatic background: drawing is wiped.
fault(shell-reshape-clear-with-auto-background framework/app/ofAppGlutWindow.cpp
  "if (!bClearAuto && loop.nFramesSinceWindowResized <= 2) clearToBackground();"
  "if (loop.nFramesSinceWindowResized <= 2) clearToBackground();")
# The screen set-up ignores disableSetupScreen.
fault(shell-setup-screen-always framework/app/ofAppGlutWindow.cpp
  "if (loop.bEnableSetupScreen) ofSetupScreen();"
  "ofSetupScreen();")

# Frame timing.
# The moving average weights the newest frame 0.9.
fault(shell-frame-rate-weights-swapped framework/app/ofAppGlutWindow.cpp
  "loop.frameRate = 0.9f * loop.frameRate + 0.1f * loop.fps;"
  "loop.frameRate = 0.1f * loop.frameRate + 0.9f * loop.fps;")
# Frames within the same millisecond divide by zero.
fault(shell-frame-rate-zero-interval framework/app/ofAppGlutWindow.cpp
  "if (dt > 0.00001) {"
  "if (dt >= 0) {")
# The rate of one frame is divided in single precision. Equivalent: a float
# quotient formed in double and rounded once is the correctly rounded one.
fault(shell-fps-single-precision framework/app/ofAppGlutWindow.cpp
  "loop.fps = static_cast<float>(1.0 / dt);"
  "loop.fps = 1.0f / static_cast<float>(dt);")
# The previous frame's time is never moved on: frames are timed from the start.
fault(shell-frame-time-from-start framework/app/ofAppGlutWindow.cpp
  "    loop.timeThen = t;\n"
  "")

# Full-screen requests.
# Toggling full screen is honoured in game mode.
fault(shell-toggle-in-game-mode framework/app/ofAppGlutWindow.cpp [[
void ofAppGlutWindow::toggleFullscreen() {
    if (loop.windowMode == OF_GAME_MODE) return;
]] [[
void ofAppGlutWindow::toggleFullscreen() {
]])
# Going full screen saves the x position as y too.
fault(shell-full-screen-saves-x-as-y framework/app/ofAppGlutPlatformX11.cpp
  "    y = glutGet(GLUT_WINDOW_Y);"
  "    y = glutGet(GLUT_WINDOW_X);")
# setFullscreen changes the mode without marking it pending.
fault(shell-set-fullscreen-not-pending framework/app/ofAppGlutWindow.cpp [[
        loop.windowMode = wanted;
        loop.bNewScreenMode = true;]] [[
        loop.windowMode = wanted;]])

# Exit.
# The process ends with status 1.
fault(shell-exit-status-one framework/app/ofAppGlutPlatformX11.cpp
  "    exit(0);"
  "    exit(1);")
# Escape tested against the wrong code.
fault(shell-escape-key framework/app/ofAppGlutWindow.cpp
  "if (key == kEscapeKey) ofAppGlutWindow::exitApp();"
  "if (key == 26) ofAppGlutWindow::exitApp();")
# Escape ends the process before the application and listeners see it.
fault(shell-escape-before-listeners framework/app/ofAppGlutWindow.cpp [[
        if (ofAppPtr) ofAppPtr->keyPressed(key);
        args.key = key;
        ofEvents.keyPressed.notify(nullptr, args);
        // After the application and the listeners have seen it; a special
        // key's code carries bit 8, so it never reads as Escape.
        if (key == kEscapeKey) ofAppGlutWindow::exitApp();]] [[
        if (key == kEscapeKey) ofAppGlutWindow::exitApp();
        if (ofAppPtr) ofAppPtr->keyPressed(key);
        args.key = key;
        ofEvents.keyPressed.notify(nullptr, args);]])

# Input dispatch and key codes.
# Special keys are released without the 0x100 bit.
fault(shell-special-release-without-bit framework/app/ofAppGlutWindow.cpp
  "ofWindowSink::key(key | kSpecialKeyBit, false);"
  "ofWindowSink::key(key, false);")
# The key record is filled after the broadcast: listeners see the previous key.
fault(shell-key-record-after-broadcast framework/app/ofAppGlutWindow.cpp [[
        args.key = key;
        ofEvents.keyPressed.notify(nullptr, args);]] [[
        ofEvents.keyPressed.notify(nullptr, args);
        args.key = key;]])
# Presses before the first frame are let through.
fault(shell-press-before-first-frame framework/app/ofAppGlutWindow.cpp [[
    static ofMouseEventArgs buttonArgs;
    if (loop.nFrameCount <= 0) return;]] [[
    static ofMouseEventArgs buttonArgs;
    if (loop.nFrameCount < 0) return;]])
# The button is not remembered: drags report button 0.
fault(shell-drag-button-not-recorded framework/app/ofAppGlutWindow.cpp
  "    loop.buttonInUse = button;  // press, release or any other state\n"
  "")
# Any state other than down is taken for a release.
fault(shell-other-states-release framework/app/ofAppGlutWindow.cpp
  "} else if (state == kButtonUp) {"
  "} else {")
# The reshape callback calls the application before storing the size.
fault(shell-resize-stores-after-app framework/app/ofAppGlutWindow.cpp [[
    windowW = w;
    windowH = h;
    if (ofAppPtr) ofAppPtr->windowResized(w, h);]] [[
    if (ofAppPtr) ofAppPtr->windowResized(w, h);
    windowW = w;
    windowH = h;]])

# Input state and the wheel.
# A release leaves its button held: ofGetMousePressed stays true.
fault(shell-release-keeps-button-held framework/app/ofAppGlutWindow.cpp
  "        if (state == kButtonUp) loop.buttonsHeld &= ~bit;\n"
  "")
# A letter released in the other case ('a' down, Shift, 'A' up) stays held.
fault(shell-key-release-other-case-held framework/app/ofAppGlutWindow.cpp
  "    if (!bPressed && key < 128 && isalpha(key)) loop.keysHeld[key ^ 0x20] = false;\n"
  "")
# The wheel's up and down notches trade places.
fault(shell-wheel-up-down-swapped framework/app/ofAppGlutWindow.cpp
  "{{0, 1}, {0, -1}, {-1, 0}, {1, 0}}"
  "{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}")

# Event broadcasts.
# The draw broadcast goes out before the application draws.
fault(shell-draw-broadcast-before-app framework/app/ofAppGlutWindow.cpp [[
    if (ofAppPtr) ofAppPtr->draw();
    ofEvents.draw.notify(nullptr, voidEventArgs);]] [[
    ofEvents.draw.notify(nullptr, voidEventArgs);
    if (ofAppPtr) ofAppPtr->draw();]])
# Key releases are broadcast as presses.
fault(shell-key-release-broadcast-as-press framework/app/ofAppGlutWindow.cpp
  "ofEvents.keyReleased.notify(nullptr, args);"
  "ofEvents.keyPressed.notify(nullptr, args);")
# Pointer motion is never broadcast.
fault(shell-mouse-moved-not-broadcast framework/app/ofAppGlutWindow.cpp
  "        ofEvents.mouseMoved.notify(nullptr, movedArgs);\n"
  "")

# --- drawing --- drawing state, style, colour, background, projection,
# the style stack and blend modes, transforms, circles, lines, curves, shapes
# and the tessellator, ofMap, images, off-screen buffers, meshes, pixels
fault_set(drawing)

# Drawing state and background.
# The graphic defaults leave blending as they find it.
fault(drawing-defaults-keep-blending framework/graphics/ofRendererGL.cpp [[
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_BLEND);]] [[
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);]])
# ofBackground clears at once with automatic background, and not without it.
fault(drawing-background-clear-inverted framework/graphics/ofGraphics.cpp
  "if (bBakgroundAuto) return;"
  "if (!bBakgroundAuto) return;")

# Screen projection.
# The camera distance from the run-time tangent. Equivalent here: GCC folds
# tan of a constant, correctly rounded (glibc's tanf, called, is 1 ulp high).
fault(drawing-runtime-tangent framework/graphics/ofTransformModel.cpp
  "static const float kTanHalfFovY = 0x1.279a74p-1f;"
  "static const float kTanHalfFovY = std::tan(3.14159265f / 6.0f);")
# The y flip is one pixel short.
fault(drawing-flip-off-by-one framework/graphics/ofRendererGL.cpp
  "glTranslatef(0, static_cast<float>(-h), 0);"
  "glTranslatef(0, static_cast<float>(1 - h), 0);")
# A minimised window divides by a height of 0.
fault(drawing-screen-zero-height framework/graphics/ofGraphics.cpp [[
    // A minimised window keeps the projection finite, as the viewport does.
    rendererSetupScreen(ofGetWidth(), h > 0 ? h : 1);]] [[
    rendererSetupScreen(ofGetWidth(), h);]])

# Style and colour.
# Negative components are not clamped to 0.
fault(drawing-clamp-without-floor framework/graphics/ofGraphics.cpp
  "return f < 1 ? (f > 0 ? f : 0) : 1;"
  "return f < 1 ? f : 1;")
# ofNoFill records a filled style.
fault(drawing-no-fill-recorded-filled framework/graphics/ofGraphics.cpp [[
    drawMode = 2.0f;
    currentStyle.bFilled = false;]] [[
    drawMode = 2.0f;
    currentStyle.bFilled = true;]])

# Style stack and blend modes.
# ofPopStyle records the saved blend mode but leaves GL blending as it is.
fault(drawing-pop-style-keeps-blend framework/graphics/ofGraphics.cpp
  "    if (s.blendMode != currentStyle.blendMode) setBlendMode(s.blendMode);\n"
  "")
# Subtraction takes what is below from what is drawn (src - dst).
fault(drawing-blend-subtract-reversed framework/graphics/ofRendererGL.cpp
  "GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD"
  "GL_FUNC_SUBTRACT : GL_FUNC_ADD")

# Transforms.
# Rotation turns the other way.
fault(drawing-rotation-sign framework/graphics/ofGraphics.cpp [[
void ofRotateZ(float degrees) {
    rendererRotate(degrees, 0, 0, 1);]] [[
void ofRotateZ(float degrees) {
    rendererRotate(-degrees, 0, 0, 1);]])

# Circle table and circles.
# A resolution of 1 builds a one-point table instead of being ignored.
fault(drawing-resolution-one-accepted framework/graphics/ofGraphics.cpp
  "if (n == 1 || n == numCirclePts) return;"
  "if (n == numCirclePts) return;")
# The angle step is divided in single precision.
fault(drawing-circle-step-single framework/graphics/ofGraphics.cpp
  "static_cast<float>(kTwoPi / static_cast<float>(n))"
  "static_cast<float>(kTwoPi) / static_cast<float>(n)")
# The table holds (sin, cos): it starts at 90 degrees and runs the other way.
fault(drawing-circle-sin-cos-swapped framework/graphics/ofGraphics.cpp [[
        circlePts[i * 2] = cosf(angle);
        circlePts[i * 2 + 1] = sinf(angle);]] [[
        circlePts[i * 2] = sinf(angle);
        circlePts[i * 2 + 1] = cosf(angle);]])
# The first circle builds the style's initial 20 points, not 22.
fault(drawing-default-resolution-20 framework/graphics/ofGraphics.cpp
  "static const int kDefaultCircleRes = 22;"
  "static const int kDefaultCircleRes = 20;")
# Circle outlines are open strips.
fault(drawing-circle-outline-open framework/graphics/ofGraphics.cpp
  "GL_TRIANGLE_FAN : GL_LINE_LOOP, circlePtsScaled"
  "GL_TRIANGLE_FAN : GL_LINE_STRIP, circlePtsScaled")

# Lines.
# The line ends at the height of its start.
fault(drawing-line-end-y framework/graphics/ofGraphics.cpp
  "linePoints[3] = y2;"
  "linePoints[3] = y1;")

# Curves.
# A Bezier's x takes its two controls in the other order.
fault(drawing-bezier-controls-swapped framework/graphics/ofGraphics.cpp
  "x = bezierAt(x0, cx1, cx2, x1, t);"
  "x = bezierAt(x0, cx2, cx1, x1, t);")
# Catmull-Rom's t^2 coefficient adds p3: curves and curve vertices bulge between their points.
fault(drawing-catmull-rom-sign framework/graphics/ofGraphics.cpp
  "const float c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;"
  "const float c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 + p3;")

# Shapes and the tessellator path.
# Open shapes are closed too.
fault(drawing-shape-always-closed framework/graphics/ofGraphics.cpp
  "if (close && count > currentStartVertex) {"
  "if (count > currentStartVertex) {")
# Filled shapes follow the non-zero winding rule.
fault(drawing-winding-nonzero framework/graphics/ofGraphics.cpp
  "static int polyMode = GLU_TESS_WINDING_ODD;"
  "static int polyMode = GLU_TESS_WINDING_NONZERO;")
# Tessellated vertices take their z from y.
fault(drawing-tess-z-from-y framework/graphics/ofGraphics.cpp
  "tessVertices.push_back(static_cast<float>(v[2]));"
  "tessVertices.push_back(static_cast<float>(v[1]));")
# A second ofBeginShape frees the vertices before ending the first
# tessellator. Equivalent: contours reach a tessellator only in ofEndShape.
fault(drawing-begin-frees-before-end framework/graphics/ofGraphics.cpp [[
    deleteTessellator();
    clearTessVertices();

    tobj = gluNewTess();]] [[
    clearTessVertices();
    deleteTessellator();

    tobj = gluNewTess();]])

# Value mapping.
# A span of exactly 2^-23 is taken for degenerate.
fault(drawing-map-epsilon-inclusive framework/utils/ofMath.cpp
  "if (std::fabs(inputMin - inputMax) < kFloatEpsilon) {"
  "if (std::fabs(inputMin - inputMax) <= kFloatEpsilon) {")
# Clamping picks the branch for the wrong direction of the output range.
fault(drawing-map-clamp-direction framework/utils/ofMath.cpp
  "if (outputMax < outputMin) {"
  "if (outputMax > outputMin) {")
# The scale is applied before the division: rounding differs.
fault(drawing-map-reordered framework/utils/ofMath.cpp
  "(value - inputMin) / (inputMax - inputMin) * (outputMax - outputMin) + outputMin"
  "(value - inputMin) * (outputMax - outputMin) / (inputMax - inputMin) + outputMin")

# Random numbers and noise.
# A draw that rounds onto max is returned.
fault(drawing-random-reaches-max framework/utils/ofMath.cpp
  "    if (min < max ? !(r < max) : !(r > max)) r = std::nextafter(max, min);\n"
  "")
# A seed leaves the C library's rand() as it was.
fault(drawing-random-seed-without-srand framework/utils/ofMath.cpp
  "    srand(static_cast<unsigned>(seed));\n"
  "")
# The runner's seed reaches rand() but not the framework's generator.
fault(drawing-random-clock-seed-without-generator framework/utils/ofMath.cpp [[
    srand(seed);
    randomState = seededState(seed);]] [[
    srand(seed);]])
# A cell's far corner takes its neighbour's gradient: steps at the cell's edges.
fault(drawing-noise-wrong-corner framework/utils/ofMath.cpp
  "gradient(hash(i + 1, j + 1), fx1, fy1)"
  "gradient(hash(i + 1, j), fx1, fy1)")
# A cubic fade: values move, and the cells join with a kink.
fault(drawing-noise-cubic-fade framework/utils/ofMath.cpp
  "return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);"
  "return t * t * (3.0f - 2.0f * t);")

# Images.
# Stretched images are filtered linearly: neighbouring pixels blend.
fault(drawing-image-linear-filter framework/graphics/ofRendererGL.cpp
  "GL_TEXTURE_MAG_FILTER, GL_NEAREST"
  "GL_TEXTURE_MAG_FILTER, GL_LINEAR")
# Decoded rows are taken bottom-up: images are drawn upside down.
fault(drawing-image-decoded-upside-down framework/graphics/ofImageFreeImage.cpp
  "FreeImage_GetScanLine(dib32, h - 1 - y)"
  "FreeImage_GetScanLine(dib32, y)")
# Red and blue trade places in decoding.
fault(drawing-image-red-blue-swapped framework/graphics/ofImageFreeImage.cpp
  "dst[0] = src[FI_RGBA_RED];"
  "dst[0] = src[FI_RGBA_BLUE];")
# Saved PNGs lose their alpha.
fault(drawing-image-png-saved-opaque framework/graphics/ofImageFreeImage.cpp
  "const bool bAlpha = format == ImageFormat::Png && anyTransparent(rgba);"
  "const bool bAlpha = false;")
# A grab counts its rectangle's y from the bottom, as GL does.
fault(drawing-image-grab-y-from-bottom framework/graphics/ofImage.cpp
  "static_cast<int>(winH - bottom), cw, ch"
  "static_cast<int>(top), cw, ch")
# A grab keeps the alpha the buffer holds.
fault(drawing-image-grab-keeps-alpha framework/graphics/ofImage.cpp
  "    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;\n"
  "")
# A copy shares its source's texture: whichever goes first deletes it for both.
fault(drawing-image-copy-shares-texture framework/graphics/ofImage.cpp
  "ofImage::ofImage(const ofImage& other) : pixels(other.pixels) {}"
  "ofImage::ofImage(const ofImage& other) : pixels(other.pixels), texture(other.texture) {}")
# A moved-from image still owns the texture it gave away.
fault(drawing-image-move-keeps-texture framework/graphics/ofImage.cpp
  "    other.texture = 0;  // the texture has one owner: only this one deletes it\n"
  "")
# Copy assignment keeps drawing the old pixels.
fault(drawing-image-copy-assign-stale framework/graphics/ofImage.cpp
  "    pixelsChanged(false);  // keeps its own texture name; uploads the new pixels at the next draw"
  "    // keeps its own texture name")
# Transparent images are drawn opaque.
fault(drawing-image-never-blended framework/graphics/ofImage.cpp
  "rendererDrawTextureRect(texture, x, y, w, h, kQuadTexCoords, bTransparent);"
  "rendererDrawTextureRect(texture, x, y, w, h, kQuadTexCoords, false);")
# The colour replaces nothing: images are not tinted.
fault(drawing-image-not-tinted framework/graphics/ofRendererGL.cpp [[
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (bBlend) {]] [[
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (bBlend) {]])
# The texture coordinate array is left on after an image.
fault(drawing-image-texcoords-left-on framework/graphics/ofRendererGL.cpp
  "    glDisableClientState(GL_TEXTURE_COORD_ARRAY);  // the defaults keep it off\n"
  "")
# A failed load keeps the image it had.
fault(drawing-image-failed-load-keeps-image framework/graphics/ofImage.cpp
  "    clear();  // a failed load leaves the image empty; the next draw makes a new texture\n"
  "")
# The texture is filled again at every draw.
fault(drawing-image-upload-every-draw framework/graphics/ofImage.cpp [[
    bTransparent = !bKnownOpaque && anyTransparent(pixels.data);
    bTextureStale = false;]] [[
    bTransparent = !bKnownOpaque && anyTransparent(pixels.data);]])
# The pixel limit counts pixels, not their 4 bytes: four times the memory passes.
fault(drawing-image-limit-in-pixels framework/graphics/ofImageCodec.h
  "w * h * 4 <= kMaxImageBytes"
  "w * h <= kMaxImageBytes")
# A top-down BMP's negative height is taken as it is: such files are refused.
fault(drawing-image-bmp-top-down-refused framework/graphics/ofImage.cpp
  "header.height = rows < 0 ? -rows : rows;"
  "header.height = rows;")
# A JPEG that never reaches its end marker passes: a cut file loads grey rows.
fault(drawing-image-jpeg-cut-passes framework/graphics/ofImage.cpp
  "header.damage = \"it ends before its end-of-image marker: cut short\";"
  "break;")
# A grab's far edges in int: x + w wraps past INT_MAX.
fault(drawing-image-grab-edges-in-int framework/graphics/ofImage.cpp
  "std::min<int64_t>(int64_t(x) + w, winW), bottom = std::min<int64_t>(int64_t(y) + h, winH)"
  "std::min<int64_t>(x + w, winW), bottom = std::min<int64_t>(y + h, winH)")
# A failed save leaves its hidden file in the folder.
fault(drawing-image-save-leaves-temp framework/graphics/ofImage.cpp
  "        unlink(temp.c_str());\n"
  "")
# An image over the texture limit says so at every draw, once a frame.
fault(drawing-image-texture-limit-every-draw framework/graphics/ofImage.cpp
  "            bOverTextureLimit = true;\n"
  "")
# Closing FreeImage leaves the flag set: a second close de-initialises again.
fault(drawing-image-close-keeps-flag framework/graphics/ofImageFreeImage.cpp [[
        FreeImage_DeInitialise();
        bFreeImageInited = false;]] [[
        FreeImage_DeInitialise();]])

# Rectangles, ellipses, text, colour forms, transforms.
# A rectangle's lower edge is placed by its width.
fault(drawing-rect-height-from-width framework/graphics/ofGraphics.cpp
  "    polyPoints[5] = y + height;"
  "    polyPoints[5] = y + width;")
# An ellipse takes its width for both axes: a circle.
fault(drawing-ellipse-one-axis framework/graphics/ofGraphics.cpp
  "drawCircleTable(x, y, 0.5f * width, 0.5f * height);"
  "drawCircleTable(x, y, 0.5f * width, 0.5f * width);")
# The line width is recorded but not given to GL.
fault(drawing-line-width-not-set framework/graphics/ofRendererGL.cpp
  "    glLineWidth(width);\n"
  "")
# An ofColor's alpha is dropped.
fault(drawing-colour-form-opaque framework/graphics/ofGraphics.cpp
  "setColor(color.red, color.green, color.blue, color.alpha);"
  "setColor(color.red, color.green, color.blue, 255);")
# Rotation about x turns about y.
fault(drawing-rotate-x-about-y framework/graphics/ofGraphics.cpp
  "rendererRotate(degrees, 1, 0, 0);"
  "rendererRotate(degrees, 0, 1, 0);")
# Text starts where the projection truncates, not on the nearest pixel.
fault(drawing-text-truncated-start framework/graphics/ofRendererGL.cpp
  "static_cast<int>(std::lround(wx))"
  "static_cast<int>(wx)")
# Lines of text 13 pixels apart, not the font's 14.
fault(drawing-text-line-height framework/app/ofAppGlutPlatformX11.cpp
  "kBitmapLineHeight = 14;"
  "kBitmapLineHeight = 13;")

# Off-screen buffers, meshes, pixels.
# A buffer is drawn upside down: its texture's row 0 taken for the top.
fault(drawing-fbo-drawn-upside-down framework/graphics/ofFbo.cpp
  "kFlippedTexCoords[8] = {0, 1, 1, 1, 1, 0, 0, 0};"
  "kFlippedTexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};")
# end() leaves the buffer's viewport: the rest of the frame draws in its corner.
fault(drawing-fbo-end-keeps-viewport framework/graphics/ofRendererGL.cpp
  "    glViewport(viewportBefore[0], viewportBefore[1], viewportBefore[2], viewportBefore[3]);\n"
  "")
# An index equal to the vertex count passes: the draw reads past the arrays.
fault(drawing-mesh-index-past-end framework/graphics/ofMesh.cpp
  "if (indices[i] >= n) {"
  "if (indices[i] > n) {")
# A mesh's colour array is left on: what is drawn next takes its colours from it.
fault(drawing-mesh-colour-array-left-on framework/graphics/ofRendererGL.cpp
  "        glDisableClientState(GL_COLOR_ARRAY);  // the defaults keep it off\n"
  "")
# A component is truncated to its byte, not rounded: 127.6 stores 127.
fault(drawing-pixels-component-truncated framework/graphics/ofPixels.cpp
  "static_cast<unsigned char>(v + 0.5f)"
  "static_cast<unsigned char>(v)")

# TrueType fonts.
# Glyphs follow each other by their widths, not their advances.
fault(drawing-font-advance-is-width framework/graphics/ofTrueTypeFont.cpp
  "penX += g.advance;"
  "penX += g.width;")
# Glyphs hang below the baseline: the bitmap's top taken downwards.
fault(drawing-font-glyph-below-baseline framework/graphics/ofTrueTypeFont.cpp
  "y0 = penY - g.top, x1"
  "y0 = penY + g.top, x1")
# Glyphs are drawn opaque: their coverage paints the background around the ink.
fault(drawing-font-never-blended framework/graphics/ofTrueTypeFont.cpp
  "rendererDrawTexture(f.texture, corners, texCoords, true);"
  "rendererDrawTexture(f.texture, corners, texCoords, false);")
# Overlong UTF-8 forms decode (a slash hidden in two bytes).
fault(drawing-font-utf8-overlong framework/graphics/ofTrueTypeFont.cpp
  "if (c < least || c > 0x10FFFF"
  "if (c > 0x10FFFF")
# '\n' starts the next line where the last one ended.
fault(drawing-font-newline-keeps-x framework/graphics/ofTrueTypeFont.cpp [[
            penX = x;
            penY += f.lineHeight;]] [[
            penY += f.lineHeight;]])
# A glyph that joins the atlas after its upload never reaches the texture.
fault(drawing-font-new-glyph-not-uploaded framework/graphics/ofTrueTypeFont.cpp [[
            copyBitmap(f, g);
            f.bTextureStale = true;]] [[
            copyBitmap(f, g);]])
# A size of 0 is taken.
fault(drawing-font-size-zero framework/graphics/ofTrueTypeFont.cpp
  "    if (size < 1) {"
  "    if (size < 0) {")
# The atlas is uploaded whatever GL's texture limit.
fault(drawing-font-texture-limit-unchecked framework/graphics/ofTrueTypeFont.cpp
  "if (f.packer.width > maxSide || f.packer.height > maxSide) {"
  "if (false) {")
# A font's texture outlives it.
fault(drawing-font-texture-leaked framework/graphics/ofTrueTypeFont.cpp
  "        if (texture) rendererDeleteTexture(texture);"
  "")
# Boxes end at the last glyph's advance, not its ink.
fault(drawing-font-box-by-advance framework/graphics/ofTrueTypeFont.cpp
  "right = bInk ? std::max(right, x0 + g.width) : x0 + g.width;"
  "right = bInk ? std::max(right, x0 + g.advance) : x0 + g.advance;")
# The older TrueType interpreter hints the glyphs.
fault(drawing-font-interpreter-35 framework/graphics/ofTrueTypeFont.cpp
  "kInterpreterVersion = TT_INTERPRETER_VERSION_40;"
  "kInterpreterVersion = TT_INTERPRETER_VERSION_35;")

# --- sketch --- easing, head, body, tail, mouse, testApp
fault_set(sketch)

# The easing step rewritten as pos + rate * (target - pos): rounding differs.
fault(sketch-ease-refactored src/easing.h
  "pos.x = pos.x * (1 - rate) + rate * x;"
  "pos.x = pos.x + rate * (x - pos.x);")
# prevPos.y is never moved on: headings are measured from the start height.
fault(sketch-ease-keeps-prev-y src/easing.h
  "    prevPos.y = pos.y;\n"
  "")
# The body radius is rounded instead of truncated.
fault(sketch-body-radius-rounded src/body.cpp
  "radius = static_cast<int>(30.0 + std::sin(3.5 * t) * 10.0);"
  "radius = static_cast<int>(std::lround(30.0 + std::sin(3.5 * t) * 10.0));")
# One ear at -37.5 instead of the truncated -37.
fault(sketch-ear-not-truncated src/head.cpp
  "ofCircle(-(5 * r) / 2, static_cast<float>(0.75 * r), 8);"
  "ofCircle(-(5 * r) / 2.0f, static_cast<float>(0.75 * r), 8);")
# The whiskers swing the other way.
fault(sketch-whisker-swing-inverted src/head.cpp
  "-kMaxWhiskerAngle, kMaxWhiskerAngle, false"
  "kMaxWhiskerAngle, -kMaxWhiskerAngle, false")
# The tail's root sits 10 px closer to the body.
fault(sketch-tail-root-offset src/tail.cpp
  "rootOffset = bodyRadius + 40;"
  "rootOffset = bodyRadius + 30;")
# The tail's load argument formed in double precision. Equivalent: scaling
# by 4 is exact in both, so the one rounded product is the same.
fault(sketch-tail-load-in-double src/tail.cpp
  "std::sin(4 * t * kPi)"
  "std::sin(4 * kPi * t)")
# The head is drawn below the body.
fault(sketch-head-under-body src/mouse.cpp [[
    mouseBody.draw();
    mouseHead.draw();]] [[
    mouseHead.draw();
    mouseBody.draw();]])
