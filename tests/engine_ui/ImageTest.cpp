/*
 * Writes small pictures and JSON descriptions to disk and loads them back through Image,
 * TextureCache, SpriteFrameCache and ArmatureDataManager. A picture goes from file to decoded
 * pixels, then to a cached texture, and from there to a Sprite or to named frames cut out of it.
 * Bad input has to come back as a null pointer or false, while a bad entry inside a good
 * description is skipped and its neighbours still load. The caches are singletons, so tests go
 * through getInstance() and share whatever is loaded.
 */
#include "UiFixture.h"
#include "engine/image/Image.h"
#include "engine/image/SpriteFrame.h"
#include "engine/image/Texture2D.h"
#include "engine/layout/Armature.h"
#include "engine/ui/Sprite.h"

using namespace eng;

class ImageTest : public UiTest {};

TEST_F(ImageTest, PngDecodesToItsPixels) {
    // Only the bottom-right pixel differs, so swapped axes or a flipped picture would show. The
    // top byte is alpha: at 0x80 the colour byte must still read ff, which premultiplied pixels
    // would not give.
    writePng("quad.png", 3, 2, [](int x, int y) { return x == 2 && y == 1 ? 0x80ff0000u : 0xff0000ffu; });
    Image* img = Image::create();
    ASSERT_TRUE(img->initWithImageFile("quad.png"));
    EXPECT_EQ(img->getWidth(), 3);
    EXPECT_EQ(img->getHeight(), 2);
    EXPECT_EQ(img->pixelAt(0, 0), 0xff0000ffu);
    EXPECT_EQ(img->pixelAt(2, 1), 0x80ff0000u);
}

TEST_F(ImageTest, JpegRoundTripDecodes) {
    Image* src = Image::create();
    // JPEG is lossy and has no alpha, so only the size and the opaque flag are checked, not exact
    // colours. saveToFile() gets the full path under res_, while addImage() finds the same file by
    // its bare name.
    ASSERT_TRUE(src->initWithPixels(16, 8, std::vector<uint32_t>(16 * 8, 0xff2050c0u)));
    ASSERT_TRUE(src->saveToFile(res_ + "photo.jpg"));
    Texture2D* tex = TextureCache::getInstance()->addImage("photo.jpg");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->getPixelsWide(), 16);
    EXPECT_EQ(tex->getPixelsHigh(), 8);
    EXPECT_TRUE(tex->isOpaque());
}

// Avatar downloads that went wrong: the file exists but is no picture.
TEST_F(ImageTest, FileThatDoesNotDecodeIsReported) {
    // The explicit string lengths 11 and 16 count the zero bytes inside the literals; without them
    // the text would stop at the first zero.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.jpg", ""},
        {"html.jpg", "<html><body>404 Not Found</body></html>"},
        {"header_only.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(40, '\x7f')},
        {"cut.png", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.bytes);
        Image* img = Image::create();
        EXPECT_FALSE(img->initWithImageFile(c.name));
        EXPECT_FALSE(img->lastError().empty());
        // The failure has to travel upwards: no decoded image, so no texture, so no sprite, rather
        // than an empty object at some level.
        EXPECT_EQ(TextureCache::getInstance()->addImage(c.name), nullptr);
        EXPECT_EQ(Sprite::create(c.name), nullptr);
    }
    Image* missing = Image::create();
    EXPECT_FALSE(missing->initWithImageFile("absent.jpg"));
    EXPECT_EQ(missing->lastError(), "file not found");
}

TEST_F(ImageTest, CacheDecodesAgainWhenTheFileChanges) {
    writeSolidPng("face.png", 4, 4, RED);
    Texture2D* first = TextureCache::getInstance()->addImage("face.png");
    ASSERT_NE(first, nullptr);
    // With the file unchanged the same pointer comes back, so the second call was served from the
    // cache.
    EXPECT_EQ(TextureCache::getInstance()->addImage("face.png"), first);
    // The new picture differs in size and colour, so width 8 and a BLUE texel can only come from a
    // new decode.
    writeSolidPng("face.png", 8, 6, BLUE);
    Texture2D* second = TextureCache::getInstance()->addImage("face.png");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getPixelsWide(), 8);
    EXPECT_EQ(second->texel(0, 0), BLUE);
    // A failed decode is not remembered: once the file is good again it loads.
    writeFile("face.png", "garbage");
    EXPECT_EQ(TextureCache::getInstance()->addImage("face.png"), nullptr);
    writeSolidPng("face.png", 2, 2, GREEN);
    ASSERT_NE(TextureCache::getInstance()->addImage("face.png"), nullptr);
}

TEST_F(ImageTest, GridCutsNamedFramesWithSpacing) {
    writeSolidPng("dsic_icon-hd.png", 215, 33, WHITE);
    // Cells are 35 wide but start 36 apart, which leaves one pixel between them. Frame 5 starts at
    // 5 x 36 = 180 and ends at 215, exactly the picture's width.
    auto names = SpriteFrameCache::getInstance()->addSpriteFramesWithGrid("dsic_icon-hd.png", "dsic_",
                                                                          Size(35, 33), Vec2(36, 0), 6);
    ASSERT_EQ(names.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName("dsic_" + std::to_string(i));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getRect(), Rect(float(36 * i), 0, 35, 33));
    }
}

TEST_F(ImageTest, AtlasFileNamesFramesAndGrids) {
    writeSolidPng("Lobby.png", 64, 64, WHITE);
    writeFile("Lobby.plist", R"({"texture": "Lobby.png",
        "frames": {"LB_ActiveTittle.png": [0, 0, 40, 20]},
        "grids": [{"prefix": "digit_", "cell": [8, 10], "origin": [0, 32], "count": 10, "columns": 8}]})");
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Lobby.plist"));
    Sprite* title = Sprite::createWithSpriteFrameName("LB_ActiveTittle.png");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getContentSize(), Size(40, 20));
    // With 8 columns, index 9 falls in column 9 % 8 = 1 and row 9 / 8 = 1, so x is 8 and y is 32 +
    // 10 = 42.
    SpriteFrame* nine = SpriteFrameCache::getInstance()->getSpriteFrameByName("digit_9");
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->getRect(), Rect(8, 42, 8, 10));  // second row, second cell

    // This description names no texture, so there is nothing to cut frames from and the load
    // fails.
    writeFile("broken.plist", R"({"frames": {}})");
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("broken.plist"));
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("none.plist"));
}

// Broken descriptions the fuzz target found: values of the wrong type are skipped (not read as
// numbers), and a grid's frame count is bounded.
TEST_F(ImageTest, AtlasSkipsFramesThatAreNotNumbersAndBoundsGrids) {
    writeSolidPng("Broken.png", 16, 16, WHITE);
    // The picture has room for 256 cells of 1 x 1, yet frames up to many_4095 must exist: the
    // bound is on the number of frames, not on what fits in the texture.
    writeFile("Broken.plist", R"({"texture": "Broken.png",
        "frames": {"good": [0, 0, 4, 4], "text": ["x", 0, 4, 4], "null": [0, null, 4, 4]},
        "grids": [{"prefix": "many_", "cell": [1, 1], "count": 2000000000}]})");
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Broken.plist"));
    auto* frames = SpriteFrameCache::getInstance();
    ASSERT_NE(frames->getSpriteFrameByName("good"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("good")->getRect(), Rect(0, 0, 4, 4));
    EXPECT_EQ(frames->getSpriteFrameByName("text"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("null"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("many_4095"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("many_4096"), nullptr);
}

TEST_F(ImageTest, ArmatureSizeThatIsNotNumbersIsLeftOut) {
    // One bad component drops the whole size, not just the width: Odd stays registered with a
    // default Size, and Even from the same file is unaffected.
    writeFile("Odd.ExportJson", R"({"armatures": [{"name": "Odd", "size": ["x", 40]},
        {"name": "Even", "size": [30, 20]}]})");
    auto* m = ArmatureDataManager::getInstance();
    ASSERT_TRUE(m->addArmatureFileInfo("Odd.ExportJson"));
    ASSERT_NE(m->getArmatureData("Odd"), nullptr);
    EXPECT_EQ(m->getArmatureData("Odd")->size, Size());
    ASSERT_NE(m->getArmatureData("Even"), nullptr);
    EXPECT_EQ(m->getArmatureData("Even")->size, Size(30, 20));
    // ImageTest has no teardown of its own that destroys the manager, as LayoutTest has, so the
    // entries are taken out by hand.
    m->removeArmatureData("Odd");
    m->removeArmatureData("Even");
}
