// Accent #18A058 with its tints; #36AD6A is the hover accent, #138046 the pressed shade.
export const accent = {
  base: '#18A058',
  hover: '#36AD6A',
  dark: '#138046',
  tints: ['#5dbd8a', '#8cd0ac', '#bae3cd', '#d1ecde', '#e8f6ee'],
}

export const themeOverrides = {
  common: {
    primaryColor: accent.base,
    primaryColorHover: accent.hover,
    primaryColorPressed: accent.dark,
    primaryColorSuppl: accent.hover,
  },
}
