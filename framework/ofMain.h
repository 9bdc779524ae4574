// Everything an application includes.
#pragma once

#include "ofAppBaseWindow.h"
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofColor.h"
#include "ofEvents.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofKeys.h"
#include "ofMath.h"
#include "ofMesh.h"
#include "ofPixels.h"
#include "ofTrueTypeFont.h"
#include "ofTypes.h"
#include "ofUtils.h"
