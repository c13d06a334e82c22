/*
 * Builds the two instruction sentences from their arguments alone. Names go in unaltered, so an
 * empty one leaves a gap in the sentence.
 */
#include "app/page/DownloadConfirmationText.h"

namespace ostrel::DownloadConfirmationText {

std::string uploadStep(const std::string& fileName, const std::string& targetName)
{
    return "Upload " + fileName + " to " + targetName + ".";
}

std::string secondStep(bool promptCopied)
{
    return promptCopied ? "Paste the prompt. It is on your clipboard." : "Ask your question when the upload finishes.";
}

}  // namespace ostrel::DownloadConfirmationText
