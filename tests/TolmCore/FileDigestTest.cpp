/*
 * Checks SHA-256 digests of files on disk, from an empty file to one larger than a read piece,
 * along with the hex form and the error for a missing file. Each test that needs files makes its
 * own temporary folder.
 */
#include "TolmCore/FileDigest.h"

#include "TolmCore/Error.h"
#include "testsupport/TemporaryFolder.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace FileDigest = tolm::FileDigest;

namespace {

TEST(FileDigest, EmptyFileIsTheDigestOfNoBytes) {
    const tolm::testing::TemporaryFolder folder;
    const QString path = folder.write("empty", {});
    EXPECT_EQ(FileDigest::sha256(path), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(FileDigest, LargeFileReadInPiecesMatchesOneStepHash) {
    const tolm::testing::TemporaryFolder folder;
    // Three full pieces and a partial one, so the loop must handle both. The buffer starts
    // uninitialised and is filled below.
    QByteArray bytes(3 * FileDigest::readPieceBytes + 4321, Qt::Uninitialized);
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        // Varies the bytes so that pieces read twice or out of order would change the digest.
        bytes[index] = static_cast<char>((index * 7919) >> 3);
    }
    const QString path = folder.write("archive.tar.gz", bytes);
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(FileDigest::sha256(path), expected);
    EXPECT_EQ(FileDigest::hexString(FileDigest::sha256Of(bytes)), expected);
}

TEST(FileDigest, MissingFileFailsWithTheFileSystemsError) {
    const tolm::testing::TemporaryFolder folder;
    try {
        FileDigest::sha256(folder.filePath("missing.sh"));
        // Reached only if no exception was thrown.
        FAIL() << "a missing file gave a digest";
    } catch (const tolm::Error& error) {
        EXPECT_TRUE(error.message().contains("missing.sh")) << error.message().toStdString();
    }
}

TEST(FileDigest, HexStringIsLowerCaseWithoutSeparators) {
    EXPECT_EQ(FileDigest::hexString(QByteArray::fromHex("00ff0a")), "00ff0a");
    EXPECT_EQ(FileDigest::hexString({}), "");
}

} // namespace
