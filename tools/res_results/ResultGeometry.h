#pragma once
// Sizes the pictures are drawn at and the layouts place them by.

namespace geometry {

// Round result.
inline constexpr int kEndPanelW = 1200, kEndPanelH = 640, kEndBand = 92;
inline constexpr int kTitleW = 380, kTitleH = 96;
inline constexpr int kScoreBoxW = 250, kScoreBoxH = 150, kScoreBand = 34;
inline constexpr int kDetailW = 1000, kDetailH = 400;
inline constexpr int kDetailRows = 4;
inline constexpr int kDetailHeaderH = 72;  // the darker header row of the detail table
inline constexpr int kEndButtonW = 250, kEndButtonH = 84;

// Score fonts: 11 cells, "0" to "9" and the sign.
inline constexpr int kGlyphW = 37, kGlyphH = 52, kGlyphs = 11;

// The covered result tile matches the discard tile body.
inline constexpr int kCoverW = 34, kCoverH = 48;

// Match result.
inline constexpr int kScreenW = 1280, kScreenH = 720;
inline constexpr int kTopBand = 56;
inline constexpr int kPlayerW = 290, kPlayerH = 490;
inline constexpr int kFace = 100;
inline constexpr int kFaceRingY = 85;  // from the panel's top: centre of the avatar ring
inline constexpr int kOwnerW = 66, kOwnerH = 32;
inline constexpr int kStamp = 84;
inline constexpr int kTotalButtonW = 250, kTotalButtonH = 84;
inline constexpr int kSharePanelW = 640, kSharePanelH = 320;
inline constexpr int kShareIconW = 150, kShareIconH = 180;

// Dissolve vote.
inline constexpr int kVotePanelW = 860, kVotePanelH = 520, kVoteBand = 64;
inline constexpr int kHead = 110, kHeadFace = 96;
inline constexpr int kVoteButtonW = 200, kVoteButtonH = 74;

}  // namespace geometry
