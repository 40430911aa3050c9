// Small stroke icons drawn in the current text colour.
function Icon({ children, size = 24 }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor"
      stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
      {children}
    </svg>
  );
}

export const ArrowLeftCircle = () => (
  <Icon><circle cx="12" cy="12" r="10" /><path d="M12 8l-4 4 4 4M16 12H8" /></Icon>
);

export const ArrowRightCircle = () => (
  <Icon><circle cx="12" cy="12" r="10" /><path d="M12 16l4-4-4-4M8 12h8" /></Icon>
);

export const ListIcon = () => (
  <Icon><path d="M8 6h13M8 12h13M8 18h13M3 6h.01M3 12h.01M3 18h.01" /></Icon>
);

export const ResetIcon = () => (
  <Icon size={14}><path d="M3 12a9 9 0 1 0 3-6.7L3 8" /><path d="M3 3v5h5" /></Icon>
);
