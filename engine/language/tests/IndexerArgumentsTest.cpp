#include "ClangTestSupport.h"

#include "ARMProjectSystem.h"
#include "ProjectElement.h"

#include <QRegularExpression>

namespace {

ProjectElement *cortexM4File(ARMProjectSystem &ps, const QString &path)
{
  auto *root = new ProjectElement("solution");
  ProjectSystem::setName(root, "S");
  ps.setSolution(root);
  ps.newConfiguration(root, "Debug");
  auto *app = new ProjectElement("project");
  ProjectSystem::setName(app, "app");
  ProjectSystem::appendChild(root, app);
  ps.setLocalValue(app, "project_type", "Common", "Executable");
  ps.setLocalValue(app, "arm_core_type", "Common", "Cortex-M4");
  ps.setLocalValue(app, "arm_fp_abi", "Common", "Hard");
  ps.setLocalValue(app, "arm_fpu_type", "Common", "FPv4-SP-D16");
  ps.setLocalValue(app, "project_directory", "Common", QFileInfo(path).absolutePath());
  // The C library of Debian's ARM tool chain.
  ps.setLocalValue(app, "c_system_include_directories", "Common", "/usr/lib/arm-none-eabi/include");
  auto *file = new ProjectElement("file");
  ProjectSystem::appendChild(app, file);
  file->setFileName(path);
  ps.reindex();
  return file;
}

class IndexerArgumentsTest : public ::testing::TestWithParam<BridgeKind>
{
};

// The project's indexer arguments take libclang to the ARM target: the
// conditional for a Cortex-M4 with a floating-point unit is taken, pointers
// are four bytes, and a register reached through a CMSIS-style peripheral
// pointer resolves to its field.
TEST_P(IndexerArgumentsTest, ACortexM4FileResolvesItsRegisters)
{
  const QString path = fixture("cortexm4.c");
  ARMProjectSystem ps(QString(), {QString()}, false);
  ProjectElement *file = cortexM4File(ps, path);
  ProjectSystem &base = ps;
  const QStringList arguments = base.indexerArguments(file, "Debug");
  ASSERT_TRUE(arguments.contains(QStringLiteral("-mcpu=cortex-m4"))) << arguments.join(' ').toStdString();
  ASSERT_TRUE(arguments.contains(QStringLiteral("-isystem/usr/lib/arm-none-eabi/include")));

  // The compiler with the same arguments finds nothing wrong.
  int status = -1;
  const QByteArray reference =
      runReference(QStringLiteral(LANGUAGE_CLANG), QStringList(arguments) << QStringLiteral("-fsyntax-only") << path,
                   &status);
  ASSERT_EQ(status, 0) << reference.constData();

  auto bridge = makeBridge(GetParam());
  const ClangTranslationUnit unit = bridge->parse(0, {}, QStringList(arguments) << path, true, false);
  ASSERT_NE(unit, 0u);
  QStringList messages;
  bridge->beginDiagnostics(unit);
  while (const ClangDiagnostic *d = bridge->nextDiagnostic())
    if (d->severity >= 2)
      messages << d->message;
  EXPECT_EQ(messages, QStringList()) << reference.constData();

  const QList<QByteArray> lines = fileLines(path);
  int line = 0;
  while (line < lines.size() && !lines[line].contains("GPIOA->ODR"))
    ++line;
  ASSERT_LT(line, lines.size());
  const ClangCursor use = bridge->cursorAt(unit, path, line + 1, lines[line].indexOf("ODR") + 1);
  const ClangCursor field = bridge->referencedCursor(use);
  EXPECT_EQ(bridge->cursorKind(field), 6); // a field declaration
  EXPECT_EQ(bridge->cursorSpelling(field), QStringLiteral("ODR"));
  int l = 0, c = 0;
  EXPECT_EQ(bridge->cursorLocation(field, l, c), path);
  EXPECT_EQ(l, lines.indexOf("  __IO uint32_t ODR;") + 1);

  // The #else branch is what the preprocessor skipped.
  bridge->beginSkippedRanges(unit, path);
  int first = 0, last = 0;
  ASSERT_TRUE(bridge->nextSkippedRange(first, last));
  EXPECT_EQ(first, lines.indexOf("#else") + 1);
  EXPECT_EQ(last, lines.indexOf("#endif") + 1);
  EXPECT_FALSE(bridge->nextSkippedRange(first, last));
  bridge->disposeTranslationUnit(unit);
}

INSTANTIATE_TEST_SUITE_P(Bridges, IndexerArgumentsTest, ::testing::Values(BridgeKind::inProcess, BridgeKind::server),
                         [](const ::testing::TestParamInfo<BridgeKind> &info) {
                           return std::string(info.param == BridgeKind::inProcess ? "InProcess" : "Server");
                         });

} // namespace
