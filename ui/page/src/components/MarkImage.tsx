export const markImage = "/assets/nubrel-mark.png";

export function BrandBlock({ subtitle }: { subtitle: string }) {
  return (
    <div className="brand">
      <img className="brand-logo" src={markImage} alt="NUBREL" />
      <div>
        <strong>NUBREL</strong>
        <span>{subtitle}</span>
      </div>
    </div>
  );
}
