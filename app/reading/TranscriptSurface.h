#pragma once

// The window's handle on its transcript surface: the page captured as an image with the
// bands under the floating header and the action bar faded out, and keyboard focus for
// the text.

#include <QImage>
#include <QPointer>

namespace ostrel {

class TranscriptTextView;

class TranscriptSurface {
public:
    static constexpr double topFade = 28;

    // Set by the surface when it is made, cleared when it goes.
    QPointer<TranscriptTextView> scrollView;
    // Heights at the top and at the bottom of the page that the page's chrome covers.
    double hiddenTop = 0;
    double hiddenBottom = 0;

    // The page as shown; a null image without a surface or for one of a pixel or less.
    QImage capture() const;
    // Gives the transcript text keyboard focus when it is in a window.
    void focusText() const;

    // The edge fade of a captured page: the top band erased with a fade below it, the
    // bottom band fading out towards the lower edge.
    static QImage fadingEdges(const QImage& page, double hiddenTop, double hiddenBottom);
};

}  // namespace ostrel
