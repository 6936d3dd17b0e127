// The opaque row in its plain form and in an AVX2 form that sets eight pixels an instruction.
#include "platform/win/OpaqueRow.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_OPAQUE_X86 1
#endif

namespace QvWin {
namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;

void OpaquePlain(std::uint32_t* Row, int N)
{
  for (int I = 0; I < N; ++I) Row[I] |= Opaque;
}

#if defined(QV_OPAQUE_X86)

__attribute__((target("avx2"))) inline void Opaque8(std::uint32_t* P, __m256i A)
{
  __m256i* V = reinterpret_cast<__m256i*>(P);
  _mm256_storeu_si256(V, _mm256_or_si256(_mm256_loadu_si256(V), A));
}

// Thirty-two pixels a step while there are that many, then eight; returns how many it did.
__attribute__((target("avx2"))) int OpaqueAvx2(std::uint32_t* Row, int N)
{
  const __m256i A = _mm256_set1_epi32(static_cast<int>(Opaque));
  int X = 0;
  for (; X + 32 <= N; X += 32) {
    Opaque8(Row + X, A);
    Opaque8(Row + X + 8, A);
    Opaque8(Row + X + 16, A);
    Opaque8(Row + X + 24, A);
  }
  for (; X + 8 <= N; X += 8) Opaque8(Row + X, A);
  return X;
}

bool Has(TOpaqueForm Form) { return Form == TOpaqueForm::Plain || __builtin_cpu_supports("avx2"); }

#else

bool Has(TOpaqueForm Form) { return Form == TOpaqueForm::Plain; }

#endif

void Run(TOpaqueForm Form, std::uint32_t* Row, int N)
{
  if (N <= 0) return;
  int Done = 0;
#if defined(QV_OPAQUE_X86)
  if (Form == TOpaqueForm::Avx2) Done = OpaqueAvx2(Row, N);
#else
  (void)Form;
#endif
  OpaquePlain(Row + Done, N - Done);
}

TOpaqueForm Chosen()
{
  static const TOpaqueForm Form = Has(TOpaqueForm::Avx2) ? TOpaqueForm::Avx2 : TOpaqueForm::Plain;
  return Form;
}

}  // namespace

void MakeRowOpaque(std::uint32_t* Row, int N) { Run(Chosen(), Row, N); }

bool MakeRowOpaqueAs(TOpaqueForm Form, std::uint32_t* Row, int N)
{
  if (!Has(Form)) return false;
  Run(Form, Row, N);
  return true;
}

}  // namespace QvWin
